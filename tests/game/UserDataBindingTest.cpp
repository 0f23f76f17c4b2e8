// UserData as scripts see it: one process-wide record in every state, the
// high-score rule and the first-run flag through the script API, numbers
// converted without undefined casts, wrong arguments as Lua errors, and
// flush writing the save file that a fresh record reads back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <luabind/luabind.hpp>

#include "game/UserData.h"
#include "game/support/ScriptBundle.h"
#include "system/StandardPaths.h"
#include "script/LuaState.h"

namespace {

class UserDataBindingTest : public test::ScriptBundle {
protected:
    // The process record lives in the user-data folder; give this process
    // a folder of its own before the record is first made.
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zv-userdata-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_home = pattern;
        setenv("XDG_DATA_HOME", s_home.c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(s_home, ignored);
    }

    static std::string savePath() {
        auto folder = platform::applicationSupportDirectory();
        return folder ? *folder + "/userdata.plist" : std::string();
    }

    static std::string s_home;
};

std::string UserDataBindingTest::s_home;

TEST_F(UserDataBindingTest, OneRecordInEveryState) {
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state == 0 ? "first state" : "restarted state");
        start();
        run("first, second = UserData.get(), UserData.get()");
        for (const char* name : {"first", "second"}) {
            auto* data = luabind::object_cast<zv::UserData*>(luabind::globals(lua::state)[name]);
            EXPECT_EQ(data, &zv::UserData::get());
        }
        run("ok = pcall(function() return UserData() end)");
        EXPECT_EQ(global("ok"), "false");
    }
}

// Each chunk runs in order in one state; `result` is compared as text.
TEST_F(UserDataBindingTest, ScoresFlagAndArgumentsFromScripts) {
    start();
    run("u = UserData.get()\n"
        "function fails(f) return not pcall(f) end");
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"result = u.first_time_played", "true"},
        {"u.first_time_played = false; result = u.first_time_played", "false"},
        {"result = u:getHighScore('orlim')", "0"},
        {"u:setHighScore('orlim', 120); result = u:getHighScore('orlim')", "120"},
        {"u:setHighScore('orlim', 80); result = u:getHighScore('orlim')", "120"},
        {"u:setHighScore('castle', 7.9); result = u:getHighScore('castle')", "7"},
        {"result = u:getHighScore('jungle')", "0"},
        {"u:setHighScore('jungle', 1e30); result = u:getHighScore('jungle') > 2e9", "true"},
        {"u:setHighScore('pirates', -5); result = u:getHighScore('pirates')", "0"},
        {"u:setHighScore('pirates', 3); result = u:getHighScore('pirates')", "3"},
        {"result = fails(function() u:setHighScore('pirates', 0/0) end)", "true"},
        {"result = u:getHighScore('pirates')", "3"},
        {"result = fails(function() u:setHighScore(3, 10) end)", "true"},
        {"result = fails(function() u:setHighScore('orlim', 'ten') end)", "true"},
        {"result = fails(function() return u:getHighScore() end)", "true"},
        {"result = fails(function() u.first_time_played = 'no' end)", "true"},
        {"result = fails(function() UserData.getHighScore(nil, 'orlim') end)", "true"},
        {"result = u:getHighScore('orlim\\0x')", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        run(c.chunk);
        EXPECT_EQ(global("result"), c.expected);
    }
}

TEST_F(UserDataBindingTest, FlushWritesTheSaveFileAFreshRecordReads) {
    start();
    run("u = UserData.get()\n"
        "u.first_time_played = false\n"
        "u:setHighScore('orlim', 4321)\n"
        "u:flush()");
    const std::string path = savePath();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    zv::UserData reread(path);
    EXPECT_FALSE(reread.first_time_played());
    EXPECT_EQ(reread.getHighScore("orlim"), 4321);
}

} // namespace
