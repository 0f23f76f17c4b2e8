// The game module as scripts see it: every state lua::initialize starts (a
// restarted one too) has the game classes on top of the engine module;
// MainGame constructs and carries `paused`; the casts tell main games (a
// script class derived from MainGame included) from plain games; the
// engine class has casts and nothing to construct.

#include <gtest/gtest.h>

#include <string>

#include <luabind/luabind.hpp>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "game/MainGame.h"
#include "game/ZorvexEngine.h"
#include "game/support/ScriptBundle.h"
#include "script/LuaState.h"
#include "script/ScriptPtr.h"

namespace {

class GameModuleTest : public test::ScriptBundle {};

TEST_F(GameModuleTest, EveryStartedStateGetsTheGameClasses) {
    zv::installGameModuleBinder();
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state == 0 ? "first state" : "restarted state");
        start();
        run("kinds = ''\n"
            "for _, v in ipairs({Game, ImageManager, ZorvexEngine, MainGame, CollidableActor,\n"
            "                    Walls, Ticker, GameContext, evt.GameContextEvent, onGameEvent,\n"
            "                    UserData}) "
            "do\n"
            "  kinds = kinds .. type(v):sub(1, 1)\n"
            "end");
        EXPECT_EQ(global("kinds"), "uuuuuuuuuuu");
    }
    EXPECT_TRUE(errors.empty());
}

// A module that cannot be registered is reported on stderr and not taken
// for bound: a state the binding library was never opened on.
TEST_F(GameModuleTest, FailedRegistrationIsReportedOnStderr) {
    lua_State* own = luaL_newstate();
    luaL_openlibs(own);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zv::bindGameModuleChecked(own));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zv::bindGameModule: "), std::string::npos) << err;
    lua_close(own);

    zv::installGameModuleBinder();
    start();
    EXPECT_TRUE(zv::gameModuleBound());
}

// Each expression is evaluated in one state holding a plain game, a main
// game, an instance of a script class derived from MainGame and the
// engine; its value as text is compared.
TEST_F(GameModuleTest, MainGameAndEngineClassesAsScriptsSeeThem) {
    start();
    zv::ZorvexEngine engine;
    engine::Engine* enginePointer = &engine;
    luabind::globals(lua::state)["host"] = enginePointer;
    run(R"lua(
plain, main = Game(), MainGame()
class 'MyGame' (MainGame)
function MyGame:__init() MainGame.__init(self) end
derived = MyGame()
function fails(f) return not pcall(f) end
)lua");
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"main.paused", "false"},
        {"MainGame.fast_cast(main) == main", "true"},
        {"MainGame.exact_cast(main) == main", "true"},
        {"Game.fast_cast(main) == main", "true"},
        {"Game.exact_cast(main) == nil", "true"},
        {"MainGame.fast_cast(plain) == nil", "true"},
        {"MainGame.exact_cast(plain) == nil", "true"},
        {"MainGame.fast_cast(nil) == nil", "true"},
        {"MainGame.fast_cast(derived) ~= nil", "true"},
        {"MainGame.exact_cast(derived) ~= nil", "true"},
        {"derived.paused", "false"},
        {"ZorvexEngine.exact_cast(host) == host", "true"},
        {"ZorvexEngine.fast_cast(plain) == nil", "true"},
        {"MainGame.fast_cast(host) == nil", "true"},
        {"fails(function() return ZorvexEngine() end)", "true"},
        {"fails(function() main.paused = 1 end)", "true"},
        {"fails(function() return MainGame.fast_cast(5) end)", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        run(std::string("result = tostring(") + c.expression + ")");
        EXPECT_EQ(global("result"), c.expected);
    }
}

TEST_F(GameModuleTest, PausedWrittenByAScriptIsTheGamesFlag) {
    start();
    run("main = MainGame()\nmain.paused = true\nread = main.paused");
    EXPECT_EQ(global("read"), "true");
    auto* game = luabind::object_cast<zv::MainGame*>(luabind::globals(lua::state)["main"]);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->paused);
    EXPECT_TRUE(game->isScenePaused());
    game->paused = false;
    run("read = main.paused");
    EXPECT_EQ(global("read"), "false");
}

} // namespace
