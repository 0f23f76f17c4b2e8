/*
 * Checks FileBackend, a store of typed values in named groups, both in memory and in the file it
 * saves. Typed setters put values in, and getters convert between numeric kinds but give the
 * caller's default for any other kind; nullptr and "" both name the top level. A save goes through
 * the atomic file writer, whose step hook lets a test act between steps, and the store stays dirty
 * until a save succeeds. Loading gives an empty store for special files, and setters refuse text
 * the file cannot hold, logging each refusal.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/FileBackend.h"
#include "storage/StorageTestSupport.h"
#include "support/TempFolder.h"
#include "system/AtomicFile.h"

using storage::ByteVector;
using storage::FileBackend;

TEST(FileBackend, GettersConvertNumbersAndGiveDefaultsForOtherKinds) {
    // An empty path: the values live in memory only.
    FileBackend b("", true);
    b.setBool(true, "flag", nullptr);
    b.setString("7", "text", nullptr);
    b.setInt(-5, "n", "g");
    b.setDouble(2.75, "r", "");
    // A bool counts as a number to the numeric getters (true gives 1 and 1.0), but a string is not
    // parsed: "7" gives the default 3, and getBool returns whichever default it is given.
    EXPECT_EQ(b.getInt(9, "flag", nullptr), 1);
    EXPECT_EQ(b.getDouble(9, "flag", ""), 1.0);
    EXPECT_FALSE(b.getBool(false, "text", nullptr));
    EXPECT_TRUE(b.getBool(true, "text", nullptr));
    EXPECT_EQ(b.getInt(3, "text", nullptr), 3);
    EXPECT_EQ(b.getString("dflt", "n", "g"), "dflt");
    EXPECT_EQ(b.getDouble(0, "n", "g"), -5.0);
    // -5 read as unsigned wraps modulo 2^32: 4294967296 - 5 = 4294967291; 2.75 read as int is
    // truncated to 2.
    EXPECT_EQ(b.getUInt(0, "n", "g"), 4294967291u);
    EXPECT_EQ(b.getInt(0, "r", nullptr), 2);
    EXPECT_EQ(b.getInt(4, "missing", "g"), 4);
    EXPECT_EQ(b.getString(nullptr, "missing", nullptr), "");
}

TEST(FileBackend, EmptyDataChangesNothingAndMissingDataEmptiesTheOutput) {
    FileBackend b("", true);
    b.setData({1, 2}, "blob", nullptr);
    b.save(); // no file: fails, still dirty; what counts here is the value
    // Setting empty data is ignored, so {1, 2} survives; getData on a missing key then clears out
    // instead of leaving its 9.
    b.setData({}, "blob", nullptr);
    ByteVector out{9};
    b.getData(out, "blob", nullptr);
    EXPECT_EQ(out, (ByteVector{1, 2}));
    b.getData(out, "none", nullptr);
    EXPECT_TRUE(out.empty());
}

TEST(FileBackend, AGroupNameHoldingAValueIsInvalid) {
    zvtest::CapturedSystemLog log;
    FileBackend b("", true);
    // "scores" is now a top-level int, so using it as a group is refused and logged; dirty is true
    // only from the first set.
    b.setInt(1, "scores", nullptr);
    b.setInt(5, "high_score", "scores");
    EXPECT_TRUE(log.contains("Invalid group: 'scores'. Value will not be saved."));
    EXPECT_TRUE(b.dirty());
    EXPECT_EQ(b.getInt(7, "high_score", "scores"), 7);
    EXPECT_FALSE(b.hasKey("high_score", "scores"));
}

TEST(FileBackend, GroupsAndKeys) {
    FileBackend b("", true);
    // Both nullptr and "" name the top level, which exists even in a fresh store.
    EXPECT_TRUE(b.hasGroup(""));
    EXPECT_TRUE(b.hasGroup(nullptr));
    EXPECT_FALSE(b.hasGroup("fresh"));
    EXPECT_FALSE(b.hasKey("k", "fresh")); // the lookup makes the group in memory
    EXPECT_TRUE(b.hasGroup("fresh"));
    EXPECT_FALSE(b.dirty());

    FileBackend s("", true);
    s.setInt(1, "a", nullptr);
    s.setBool(true, "b", "data");
    // keys() walks every group and pairs each key with its group name; top-level keys get an empty
    // name.
    const storage::KeyList expected{{"a", ""}, {"b", "data"}};
    EXPECT_EQ(s.keys(nullptr), expected);
    // The argument only labels top-level values.
    const storage::KeyList labelled{{"a", "scores"}, {"b", "data"}};
    EXPECT_EQ(s.keys("scores"), labelled);
}

TEST(FileBackend, RemovingAValueReachesTheFile) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("store.plist");
    {
        FileBackend b(path, true);
        b.setInt(1, "a", nullptr);
        b.setInt(2, "b", "g");
        b.save();
    }
    {
        FileBackend b(path, true);
        // Removing an absent key leaves the store clean; removing a real one marks it dirty, and
        // the save writes the file without it.
        b.remove("missing", "g");
        EXPECT_FALSE(b.dirty());
        b.remove("b", "g");
        EXPECT_TRUE(b.dirty());
        b.save();
    }
    FileBackend back(path, true);
    EXPECT_EQ(back.getInt(0, "a", nullptr), 1);
    EXPECT_FALSE(back.hasKey("b", "g"));
}

TEST(FileBackend, AFailedSaveLeavesTheStoreDirtyAndTheNextSaveWrites) {
    zvtest::TempFolder folder;
    // A plain file named parent stands where the store's folder should be, so the save cannot
    // create its file.
    folder.write("parent", "a file, not a folder");
    zvtest::CapturedSystemLog log;
    FileBackend b(folder.file("parent/store.plist"), true);
    b.setInt(3, "k", nullptr);
    b.save();
    EXPECT_TRUE(b.dirty());
    EXPECT_TRUE(log.contains("Failed to save!"));

    // Once a real folder replaces that file, the same dirty store writes on its next save without
    // being set again.
    std::remove(folder.file("parent").c_str());
    ASSERT_EQ(mkdir(folder.file("parent").c_str(), 0700), 0);
    b.save();
    EXPECT_FALSE(b.dirty());
    EXPECT_EQ(FileBackend(folder.file("parent/store.plist"), true).getInt(0, "k", nullptr), 3);
}

// Once the new file has taken the old one's name the save has happened: a
// folder that cannot be flushed afterwards is reported on its own line, not
// as a failed save, and the store is clean.
TEST(FileBackend, ASaveWhoseFolderCannotBeFlushedIsReportedSaved) {
    zvtest::TempFolder folder;
    ASSERT_EQ(mkdir(folder.file("saves").c_str(), 0700), 0);
    const std::string moved = folder.file("moved");
    // The folder is moved away right after the rename: flushing it by its
    // name then fails.
    const auto previous = platform::setAtomicWriteHook([&](platform::AtomicWriteStep step) {
        // The hook runs inside save(); at Renamed the file already has its final name, and moving
        // its folder makes the later folder flush fail.
        if (step == platform::AtomicWriteStep::Renamed)
            std::rename(folder.file("saves").c_str(), moved.c_str());
    });
    zvtest::CapturedSystemLog log;
    FileBackend b(folder.file("saves/store.plist"), true);
    b.setInt(3, "k", nullptr);
    b.save();
    // Puts the previous hook back so later saves in this process run without it.
    platform::setAtomicWriteHook(previous);
    EXPECT_FALSE(b.dirty());
    EXPECT_FALSE(log.contains("Failed to save!"));
    EXPECT_TRUE(log.contains("Saved, but cannot open the folder"));
    // The saved file moved with its folder and still holds the value.
    EXPECT_EQ(FileBackend(moved + "/store.plist", true).getInt(0, "k", nullptr), 3);
}

// Something other than a regular file at the store's path is unreadable:
// an empty store and a log line, at once (a FIFO nobody writes to must not
// be waited on).
TEST(FileBackend, ASpecialFileAtThePathGivesAnEmptyStore) {
    zvtest::TempFolder folder;
    ASSERT_EQ(mkfifo(folder.file("fifo.plist").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.file("folder.plist").c_str(), 0700), 0);
    for (const std::string& path :
         {folder.file("fifo.plist"), folder.file("folder.plist"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        zvtest::CapturedSystemLog log;
        FileBackend b(path, true);
        EXPECT_TRUE(b.keys(nullptr).empty());
        EXPECT_FALSE(b.dirty());
        EXPECT_TRUE(log.contains("is unreadable (not a regular file)"));
    }
    zvtest::CapturedSystemLog log;
    // A path with nothing at it is a normal first start: an empty store and no log line.
    FileBackend missing(folder.file("none.plist"), true);
    EXPECT_TRUE(log.lines.empty());
}

TEST(FileBackend, TextTheFileCannotCarryIsRefused) {
    zvtest::CapturedSystemLog log;
    FileBackend b("", true);
    // Five refused calls: a string value, a key and a group holding bytes the file cannot carry, a
    // null key, and a null string value; each logs one line and stores nothing.
    b.setString("bad \xFF", "k", nullptr);
    b.setInt(1, "bad \x01", nullptr);
    b.setInt(1, "k", "bad \xC0\xAF");
    b.setInt(1, nullptr, nullptr);
    b.setString(nullptr, "k", nullptr);
    EXPECT_FALSE(b.dirty());
    EXPECT_TRUE(b.keys(nullptr).empty());
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST(FileBackend, ANameUnderDocumentsIsRelativeToHome) {
    const char* home = std::getenv("HOME");
    // documentsPath builds on HOME, so the expected path is only known when HOME is absolute.
    if (!home || home[0] != '/') GTEST_SKIP() << "HOME is not an absolute path";
    EXPECT_EQ(storage::documentsPath("save.plist"), std::string(home) + "/Documents/save.plist");
}
