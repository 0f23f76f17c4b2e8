/*
 * Tests UserData over a save file in a fresh temporary folder. A record reads its file when
 * constructed, keeps high scores under "scores" with keys from highScoreKey, and writes only on
 * flush. The cases cover defaults, the keep-the-highest rule, persistence, edited files, reload
 * announcements and where UserData::get() keeps its file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/UserData.h"
#include "script/evt/Callback.h"
#include "storage/HashedVerificationBackend.h"
#include "support/TempFolder.h"

using zv::UserData;

namespace {

// A missing or unreadable file yields an empty string, so the comparisons still run.
std::string fileOf(const zvtest::TempFolder& folder) {
    auto text = folder.read("userdata.plist");
    return text ? *text : std::string();
}

} // namespace

TEST(UserData, AFreshInstallIsAFirstRunWithNoScores) {
    zvtest::TempFolder folder;
    UserData data(folder.file("userdata.plist"));
    EXPECT_TRUE(data.first_time_played());
    for (const char* theme : {"castle", "orlim", "jungle", "pirates", ""})
        EXPECT_EQ(data.getHighScore(theme), 0) << theme;
}

TEST(UserData, ScoreKeysAndTheHighScoreRule) {
    zvtest::TempFolder folder;
    UserData data(folder.file("userdata.plist"));
    // Only lowercase "orlim" maps to the bare key; the match is case-sensitive, so "Orlim" gets
    // its own suffixed key and reads 0 below.
    EXPECT_EQ(UserData::highScoreKey("orlim"), "high_score");
    EXPECT_EQ(UserData::highScoreKey("Orlim"), "high_score_Orlim");
    EXPECT_EQ(UserData::highScoreKey("jungle"), "high_score_jungle");

    data.setHighScore("jungle", 120);
    data.setHighScore("jungle", 80);
    data.setHighScore("orlim", 50);
    EXPECT_EQ(data.getHighScore("jungle"), 120);
    // Reading the backend directly shows the lower 80 never replaced 120, and that "orlim" landed
    // under "high_score".
    EXPECT_EQ(data.backend().getInt(0, "high_score_jungle", "scores"), 120);
    EXPECT_EQ(data.backend().getInt(0, "high_score", "scores"), 50);
    EXPECT_EQ(data.getHighScore("Orlim"), 0);
    // The embedded NUL stays part of the 7-byte name, so it is not read as "orlim".
    EXPECT_EQ(data.getHighScore(std::string("orlim\0x", 7)), 0);
    data.setHighScore(std::string("jungle\0x", 8), 500); // refused: no alias of "jungle"
    EXPECT_EQ(data.getHighScore("jungle"), 120);
}

TEST(UserData, OnlyFlushWritesAndAnEqualScoreRewrites) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("userdata.plist");
    {
        UserData data(path);
        data.set_first_time_played(false);
        data.setHighScore("castle", 7);
        data.flush();
    }
    const std::string flushed = fileOf(folder);
    {
        UserData data(path);
        EXPECT_FALSE(data.first_time_played());
        EXPECT_EQ(data.getHighScore("castle"), 7);
        data.setHighScore("castle", 9); // never flushed: lost
    }
    // The unflushed 9 left the file exactly as flushed, so destroying a record does not write it.
    EXPECT_EQ(fileOf(folder), flushed);
    {
        UserData data(path);
        EXPECT_EQ(data.getHighScore("castle"), 7);
        data.flush(); // nothing changed: nothing written
        EXPECT_EQ(fileOf(folder), flushed);
        data.setHighScore("castle", 7); // equal: stored again
        // The cast reaches the file backend's dirty flag: an equal score counts as a change.
        EXPECT_TRUE(static_cast<storage::FileBackend&>(data.backend()).dirty());
    }
}

TEST(UserData, ATamperedFileStartsEmpty) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("userdata.plist");
    {
        UserData data(path);
        data.setHighScore("pirates", 300);
        data.flush();
    }
    std::string text = fileOf(folder);
    const auto at = text.find("<integer>300<");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of "<integer>300<" (9 + 3 + 1), so only the digits change.
    text.replace(at, 13, "<integer>301<");
    folder.write("userdata.plist", text);
    UserData data(path);
    EXPECT_EQ(data.getHighScore("pirates"), 0);
    // The whole file is dropped, not only the edited value: the first-run flag is back to true.
    EXPECT_TRUE(data.first_time_played());
}

TEST(UserData, ReloadOfItsOwnBackendIsAnnounced) {
    zvtest::TempFolder folder;
    UserData data(folder.file("userdata.plist"));
    UserData other(folder.file("other.plist"));
    struct Counter {
        int calls = 0;
        UserData* last = nullptr;
        void on(UserData* d) {
            ++calls;
            last = d;
        }
    } counter;
    const evt::Callback callback = evt::makeCallback(&counter, &Counter::on);
    zv::userDataReloaded.subscribe(callback);
    // other has its own backend, so exactly one call, carrying &data, shows that only the owning
    // record answers.
    storage::onStorageBackendReloaded.publish(&data.backend());
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, &data);
    // Unsubscribed before counter leaves scope, since the callback holds its address.
    zv::userDataReloaded.unsubscribe(callback);
}

// The process's record is kept in the user-data folder, and what it
// flushes is what a record over that file reads back. The record is made
// once per process, under the folder of that moment: the case runs in a
// fresh process, so that no earlier case has made it elsewhere.
TEST(UserData, TheProcessRecordLivesInTheUserDataFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failures come back as exit-code bits (1: setenv failed, 2: the score did not read back from
    // zorvex/userdata.plist under XDG_DATA_HOME); the inner scope closes before std::exit so the
    // TempFolder destructor still runs.
    EXPECT_EXIT(
        {
            int code = 0;
            {
                zvtest::TempFolder folder;
                if (setenv("XDG_DATA_HOME", folder.path().c_str(), 1) != 0) code |= 1;
                UserData& record = UserData::get();
                record.setHighScore("jungle", 31);
                record.flush();
                UserData reader(folder.file("zorvex/userdata.plist"));
                if (reader.getHighScore("jungle") != 31) code |= 2;
            }
            std::exit(code);
        },
        testing::ExitedWithCode(0), "");
}
