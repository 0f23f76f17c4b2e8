/*
 * Tests a preference store that keeps typed values in memory and writes them to a property-list
 * file. The tests cover round trips of each type, the conversions the typed readers apply, when
 * the store counts as dirty and when it writes, the caps on key count and file size, and the empty
 * store left by hostile, oversized or special files. Each test builds its own store over a path in
 * a temporary folder or over an empty path. A store writes on synchronize() and also when it is
 * destroyed while dirty. CapturedSystemLog collects the log lines the tests check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/CapturedSystemLog.h"
#include "support/TempFolder.h"
#include "support/UnreadableFile.h"
#include "system/PlistXml.h"
#include "system/UserDefaults.h"

using platform::UserDefaults;

TEST(UserDefaults, ValuesPersistWithTheirTypesInAPrivateFile) {
    zvtest::TempFolder folder;
    // The zorvex folder does not exist yet, so the first write must create it.
    const std::string path = folder.file("zorvex/defaults.plist"); // folder made on write
    {
        UserDefaults defaults(path);
        // The value lies below the 32-bit range, so reading it back shows the full 64 bits survive
        // the file.
        defaults.setInteger("__launch_count", -9000000000LL);
        defaults.setBool("__fullscreen", true);
        defaults.setDouble("volume", 0.25);
        defaults.setString("name", "<&> \xC3\xA9");
        EXPECT_TRUE(defaults.dirty());
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_FALSE(defaults.dirty());
    }
    // Masking st_mode with 0777 keeps only the permission bits, and 0600 means only the owner can
    // read and write the file.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    UserDefaults back(path);
    // A store freshly loaded from disk starts clean.
    EXPECT_FALSE(back.dirty());
    EXPECT_EQ(back.integerForKey("__launch_count"), -9000000000LL);
    EXPECT_TRUE(back.boolForKey("__fullscreen"));
    EXPECT_EQ(back.doubleForKey("volume"), 0.25);
    EXPECT_EQ(back.stringForKey("name"), "<&> \xC3\xA9");
    EXPECT_FALSE(back.hasObject("missing"));
    // Missing keys read as zero, false and the empty string rather than failing.
    EXPECT_EQ(back.integerForKey("missing"), 0);
    EXPECT_FALSE(back.boolForKey("missing"));
    EXPECT_EQ(back.stringForKey("missing"), "");
}

TEST(UserDefaults, ReadsConvertLikeTheDesktopPreferences) {
    UserDefaults d("");
    struct Case {
        const char* key;
        int64_t integer;
        bool boolean;
        double real;
        const char* text;
    };
    d.setString("lead", "  12abc");
    d.setString("yes", "YES");
    d.setString("true", "true");
    d.setString("no", "no");
    d.setString("zeros", "-0007");
    d.setString("half", "0.5");
    d.setString("huge", "99999999999999999999");
    d.setBool("b", true);
    d.setDouble("r", -3.9);
    d.setDouble("nan", std::nan(""));
    d.setDouble("big", 1e300);
    d.setInteger("i", 42);
    // Worked readings: "  12abc" gives integer 12 because leading blanks are skipped and parsing
    // stops at 'a'. "huge" saturates at INT64_MAX while its double is 1e20. -3.9 truncates toward
    // zero to -3. A true bool reads back as the text "1".
    const Case cases[] = {
        {"lead", 12, true, 12.0, "  12abc"},
        {"yes", 0, true, 0.0, "YES"},
        {"true", 0, true, 0.0, "true"},
        {"no", 0, false, 0.0, "no"},
        {"zeros", -7, true, -7.0, "-0007"},
        {"half", 0, false, 0.5, "0.5"},
        {"huge", INT64_MAX, true, 1e20, "99999999999999999999"},
        {"b", 1, true, 1.0, "1"},
        {"r", -3, true, -3.9, "-3.9"},
        {"big", INT64_MAX, true, 1e300, "1e+300"},
        {"i", 42, true, 42.0, "42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.integerForKey(c.key), c.integer) << c.key;
        EXPECT_EQ(d.boolForKey(c.key), c.boolean) << c.key;
        EXPECT_EQ(d.doubleForKey(c.key), c.real) << c.key;
        EXPECT_EQ(d.stringForKey(c.key), c.text) << c.key;
    }
    // NaN is kept out of the table because it never compares equal to itself, so only its integer
    // reading, 0, is checked.
    EXPECT_EQ(d.integerForKey("nan"), 0);
}

TEST(UserDefaults, UnwrittenChangesAreWrittenWhenTheStoreGoes) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("defaults.plist");
    { UserDefaults(path).setBool("___IS_SOUND_ON", false); }
    EXPECT_TRUE(UserDefaults(path).hasObject("___IS_SOUND_ON"));

    // A clean store leaves the file as it is.
    folder.write("defaults.plist", "not a property list");
    { UserDefaults clean(path); }
    EXPECT_EQ(folder.read("defaults.plist"), "not a property list");
}

TEST(UserDefaults, RemovingAKeyReachesTheFile) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("defaults.plist");
    {
        UserDefaults d(path);
        d.setInteger("a", 1);
        d.setInteger("b", 2);
    }
    {
        UserDefaults d(path);
        // Removing a key that is absent leaves the store clean, while removing a present key marks
        // it dirty.
        d.remove("missing");
        EXPECT_FALSE(d.dirty());
        d.remove("a");
        EXPECT_TRUE(d.dirty());
        EXPECT_TRUE(d.synchronize());
    }
    UserDefaults back(path);
    EXPECT_FALSE(back.hasObject("a"));
    EXPECT_EQ(back.integerForKey("b"), 2);
}

TEST(UserDefaults, AFailedWriteKeepsTheStoreDirtyUntilAWriteSucceeds) {
    zvtest::TempFolder folder;
    // A regular file stands where the folder must be created, so the write below cannot succeed.
    folder.write("blocker", "a file where the folder should be");
    const std::string path = folder.file("blocker/defaults.plist");
    zvtest::CapturedSystemLog log;
    UserDefaults d(path);
    d.setInteger("__launch_count", 3);
    EXPECT_FALSE(d.synchronize());
    // The failed write leaves the change pending rather than dropping it.
    EXPECT_TRUE(d.dirty());
    EXPECT_TRUE(log.contains("Failed to save!"));

    // Once the blocking file is gone, the same store retries and the pending value reaches disk.
    std::remove(folder.file("blocker").c_str());
    EXPECT_TRUE(d.synchronize());
    EXPECT_FALSE(d.dirty());
    EXPECT_EQ(UserDefaults(path).integerForKey("__launch_count"), 3);
}

TEST(UserDefaults, SettersRefuseTextTheFileCannotCarry) {
    zvtest::CapturedSystemLog log;
    UserDefaults d("");
    // The length 4 keeps the embedded NUL inside the key, so the setter sees it and refuses.
    d.setBool(std::string("k\0ey", 4), true);
    d.setString("name", "bad \xFF");
    // The key carries a control byte, and the 0xFF byte in the value above is refused too.
    d.setString("bell\x07", "x");
    EXPECT_FALSE(d.dirty());
    EXPECT_FALSE(d.hasObject("name"));
    // Each of the three refused setters logs one line, and none of them stores anything.
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(UserDefaults, AValueTheFileCouldNotHoldIsRefusedAndLaterWritesWork) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("defaults.plist");
    UserDefaults d(path);
    // These keys plus "filler" make exactly kMaxPlistKeys keys, the most the store accepts.
    for (size_t i = 1; i < platform::kMaxPlistKeys; ++i)
        d.setInteger("level" + std::to_string(i), static_cast<int64_t>(i));
    d.setString("filler", "x");
    ASSERT_TRUE(d.synchronize());
    // The filler grown to make the file exactly as large as it may be.
    const std::string full(platform::kMaxPlistBytes - folder.read("defaults.plist")->size() + 1,
                           'x');
    zvtest::CapturedSystemLog log;
    d.setString("filler", full);
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(folder.read("defaults.plist")->size(), platform::kMaxPlistBytes);

    // Each of these three setters would go over a cap: one more key, one more filler byte, and the
    // value 10, which is one digit longer than 1.
    d.setInteger("one more", 1);
    d.setString("filler", full + "x");
    d.setInteger("level1", 10); // a replacement that grows
    EXPECT_TRUE(log.contains("refused to set 'one more': the preferences would be over their "
                             "limit of 1024 keys"));
    EXPECT_TRUE(log.contains("refused to set 'filler'"));
    EXPECT_TRUE(log.contains("refused to set 'level1'"));
    EXPECT_FALSE(d.hasObject("one more"));
    // The refused replacement leaves the old value in place.
    EXPECT_EQ(d.integerForKey("level1"), 1);

    // 9 has as many digits as 2, so the file size does not change.
    d.setInteger("level2", 9); // same size: kept
    d.remove("level3");
    d.setInteger("other", 3); // in the room the removal made
    EXPECT_TRUE(d.synchronize());
    UserDefaults back(path);
    EXPECT_EQ(back.integerForKey("level2"), 9);
    EXPECT_EQ(back.integerForKey("other"), 3);
    EXPECT_EQ(back.stringForKey("filler"), full);
    EXPECT_FALSE(back.hasObject("one more"));
}

// A file as large as the reader takes (1 MiB of text without blanks between
// its elements) loads, and a change to it saves: the indented form would be
// over the cap, so the blanks are left out. A text within the cap that the
// writer could not write back (1 MiB of '>' becomes 4 MiB of "&gt;") is not
// read: its store could never be saved.
TEST(UserDefaults, AFileAtTheSizeCapLoadsAndAChangeToItSaves) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
        "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist version=\"1.0\">";
    std::string text = head + "<dict><key>__launch_count</key><integer>1</integer><key>notes</key>"
                              "<string></string></dict></plist>";
    // The notes string fills the text to exactly kMaxPlistBytes bytes.
    const std::string notes(platform::kMaxPlistBytes - text.size(), 'n');
    text.insert(text.find("</string>"), notes);
    ASSERT_EQ(text.size(), platform::kMaxPlistBytes);
    zvtest::TempFolder folder;
    const std::string path = folder.write("defaults.plist", text);
    {
        UserDefaults d(path);
        EXPECT_EQ(d.integerForKey("__launch_count"), 1);
        d.setInteger("__launch_count", 2);
        // The write must drop the indentation to stay within the cap the file already fills.
        EXPECT_TRUE(d.synchronize());
    }
    EXPECT_EQ(folder.read("defaults.plist")->size(), platform::kMaxPlistBytes);
    UserDefaults back(path);
    EXPECT_EQ(back.integerForKey("__launch_count"), 2);
    EXPECT_EQ(back.stringForKey("notes"), notes);

    std::string escaped = head + "<dict><key>notes</key><string></string></dict></plist>";
    // Each '>' is written back as the four bytes "&gt;", so 300000 of them would need 1,200,000
    // bytes, more than the 1 MiB cap given above, and the text is not loaded.
    escaped.insert(escaped.find("</string>"), std::string(300000, '>'));
    UserDefaults refused(folder.write("defaults.plist", escaped));
    EXPECT_FALSE(refused.hasObject("notes"));
}

TEST(UserDefaults, AHostileFileGivesAnEmptyStore) {
    zvtest::TempFolder folder;
    std::string deep = "<plist>";
    // The 50000 nested dictionaries are never closed.
    for (int i = 0; i < 50000; ++i)
        deep += "<dict><key>k</key>";
    // The cases are empty text, non-XML text, a root that is an array instead of a dictionary, and
    // a truncated dictionary.
    const char* files[] = {
        "", "garbage", "<plist><array><integer>1</integer></array></plist>",
        "<plist><dict><key>a</key><integer>1</integer>", // cut short
    };
    zvtest::CapturedSystemLog log;
    for (const std::string& text : {std::string(files[0]), std::string(files[1]),
                                    std::string(files[2]), std::string(files[3]), deep}) {
        // Every case must load as an empty, clean store without crashing.
        UserDefaults d(folder.write("defaults.plist", text));
        EXPECT_FALSE(d.hasObject("a"));
        EXPECT_FALSE(d.hasObject("k"));
        EXPECT_FALSE(d.dirty());
    }
}

// The preferences file is read at every start: a file that crashed the
// library (a tree deeper than its free can take, hidden from a nesting
// count by comments that close early) and special files at the path give an
// empty store and a line, at once.
TEST(UserDefaults, FilesThatCrashedOrHungTheStartGiveAnEmptyStore) {
    zvtest::TempFolder folder;
    std::string bomb = "<plist>";
    // Each repeat is 23 bytes, so the file is 5,750,000 bytes and is refused on size before any
    // parsing.
    for (int i = 0; i < 250000; ++i)
        bomb += "<array><!--></array>-->";
    {
        zvtest::CapturedSystemLog log;
        UserDefaults d(folder.write("defaults.plist", bomb));
        EXPECT_FALSE(d.hasObject("a"));
        EXPECT_TRUE(log.contains("is unreadable (too large)"));
    }
    // Opening a FIFO for reading blocks until a writer appears, so the store must refuse it as not
    // a regular file rather than open it.
    ASSERT_EQ(mkfifo(folder.file("fifo.plist").c_str(), 0600), 0);
    zvtest::CapturedSystemLog log;
    UserDefaults d(folder.file("fifo.plist"));
    EXPECT_FALSE(d.hasObject("a"));
    EXPECT_FALSE(d.dirty());
    EXPECT_TRUE(log.contains("is unreadable (not a regular file)"));
}

// Preferences that are there but cannot be read at start (here under
// another program's lease) are kept beside the file the next write makes.
TEST(UserDefaults, AFileThatCouldNotBeReadIsKeptBesideTheNextOne) {
    zvtest::TempFolder folder;
    const std::string old =
        "<plist><dict><key>__launch_count</key><integer>41</integer></dict></plist>";
    const std::string path = folder.write("defaults.plist", old);
    zvtest::UnreadableFile unreadable(path, zvtest::UnreadableFile::Cause::Lease);
    // Leases are not available on every filesystem, so the test is skipped where none can be
    // taken.
    if (!unreadable.held()) GTEST_SKIP() << "no lease can be taken here";
    zvtest::CapturedSystemLog log;
    UserDefaults d(path);
    EXPECT_FALSE(d.hasObject("__launch_count"));
    // The lease is released so that the next write can move the old file aside.
    unreadable.release();
    d.setInteger("__launch_count", 1);
    EXPECT_TRUE(d.synchronize());
    EXPECT_TRUE(log.contains("kept as '" + path + ".unreadable'"));
    // The moved-aside file keeps the original contents byte for byte.
    EXPECT_EQ(folder.read("defaults.plist.unreadable"), old);
    EXPECT_EQ(UserDefaults(path).integerForKey("__launch_count"), 1);
}

TEST(UserDefaults, TestsCanPutAStoreInTheStandardPlace) {
    UserDefaults mine("");
    // replaceStandard returns the previous store, which is put back below so later tests see the
    // usual shared instance.
    UserDefaults* previous = UserDefaults::replaceStandard(&mine);
    UserDefaults::standard().setBool("___IS_MUSIC_ON", false);
    EXPECT_TRUE(mine.hasObject("___IS_MUSIC_ON"));
    UserDefaults::replaceStandard(previous);
    EXPECT_NE(&UserDefaults::standard(), &mine);
}

TEST(UserDefaults, TheStandardFileIsUnderTheConfigFolder) {
    // The values are copied into strings because setenv may invalidate pointers that getenv
    // returned earlier.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved ? saved : "";
    const char* savedHome = std::getenv("HOME");
    const std::string restoreHome = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(UserDefaults::standardPath(), "/some/config/zorvex/defaults.plist");
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(UserDefaults::standardPath(), "/home/player/.config/zorvex/defaults.plist");
    // Both variables are restored or unset to match their state before the test, so other tests
    // are unaffected.
    if (saved)
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (savedHome)
        setenv("HOME", restoreHome.c_str(), 1);
    else
        unsetenv("HOME");
}
