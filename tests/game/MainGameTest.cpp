// The main game: its pause flag freezes the scene tree (actors tick with 0,
// actions stand still) while the window tree keeps its step and its input;
// initialize clears the flag after the script's "initialize"; onPause calls
// only a real "onPause" function of the game's script table; and only a top
// game that is a main game (a script class derived from MainGame included)
// is asked to pause.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <luabind/luabind.hpp>

#include "engine/ActorBase.h"
#include "engine/Engine.h"
#include "engine/actions/InterpAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/input/KeyEvent.h"
#include "engine/widgets/Window.h"
#include "game/MainGame.h"
#include "game/support/ScriptBundle.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/ScriptPtr.h"

namespace {

using engine::ActorBase;
using engine::input::InputEventSet;
using V3 = Vector3<float>;

// An actor that records the steps its tree gives it.
class ProbeActor : public ActorBase {
public:
    void tick(float dt) override {
        ticks.push_back(dt);
        ActorBase::tick(dt);
    }
    std::vector<float> ticks;
};

// A window that records the steps of its input stage.
class ProbeWindow : public engine::Window {
public:
    void visitInput(engine::WindowInputWalk& walk, InputEventSet& events, float dt) override {
        inputSteps.push_back(dt);
        engine::Window::visitInput(walk, events, dt);
    }
    std::vector<float> inputSteps;
};

// A main game set up as a push would (initialize, created), without an
// engine or scripts; one probe in each tree, each moving to x = 10 in 1 s.
class MainGamePauseTest : public testing::Test {
protected:
    MainGamePauseTest() {
        game.initialize();
        game.created();
        sceneProbe = spawnMover(game.getScene());
        windowProbe = spawnMover(game.getWindow());
        window = new ProbeWindow();
        game.getWindow()->spawn(window);
    }
    static ProbeActor* spawnMover(ActorBase* owner) {
        auto* probe = new ProbeActor();
        owner->spawn(probe);
        probe->addAction(new engine::actions::MoveAction(1.0f, engine::actions::InterpAction::Lerp,
                                                         V3(10.0f, 0.0f, 0.0f)));
        return probe;
    }

    zv::MainGame game;
    ProbeActor* sceneProbe;
    ProbeActor* windowProbe;
    ProbeWindow* window;
};

TEST_F(MainGamePauseTest, PausedSceneStandsStillWhileTheWindowTreeRuns) {
    struct Step {
        bool paused;
        float dt;
        float sceneStep, sceneX, windowX;
    };
    const Step steps[] = {
        {false, 0.25f, 0.25f, 2.5f, 2.5f},
        {true, 0.25f, 0.0f, 2.5f, 5.0f},
        {true, 0.25f, 0.0f, 2.5f, 7.5f},
        // Unpaused, the scene's action goes on from where it stood.
        {false, 0.25f, 0.25f, 5.0f, 10.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "paused " << s.paused << ", window at " << s.windowX);
        game.paused = s.paused;
        EXPECT_EQ(game.isScenePaused(), s.paused);
        EXPECT_FALSE(game.isWindowPaused());
        sceneProbe->ticks.clear();
        windowProbe->ticks.clear();
        game.tickScaled(s.dt);
        EXPECT_EQ(sceneProbe->ticks, std::vector<float>{s.sceneStep});
        EXPECT_EQ(windowProbe->ticks, std::vector<float>{s.dt});
        EXPECT_FLOAT_EQ(sceneProbe->location.x, s.sceneX);
        EXPECT_FLOAT_EQ(windowProbe->location.x, s.windowX);
    }
}

TEST_F(MainGamePauseTest, PausedGameStillGivesTheWindowTreeInput) {
    engine::input::KeyEvent key;
    InputEventSet events{&key};
    game.paused = true;
    game.onInputEvents(events, 0.5f);
    EXPECT_EQ(window->inputSteps, std::vector<float>{0.5f});
}

TEST_F(MainGamePauseTest, InitializeUnpauses) {
    game.paused = true;
    game.initialize();
    EXPECT_FALSE(game.paused);
}

// Games made and pushed by scripts on an engine the scripts know as `host`.
class MainGameScriptTest : public test::ScriptBundle {
protected:
    void SetUp() override {
        test::ScriptBundle::SetUp();
        script("hooks.lua", R"lua(
-- A table whose member `hook` pauses the game it is called with.
return function(hook)
  local t = {}
  t[hook] = function(self, g) g.paused = true end
  return t
end
)lua");
        script("games.lua", R"lua(
class 'MyGame' (MainGame)
function MyGame:__init()
  MainGame.__init(self)
  self.lua = { onPause = function(t, g) asked = g; askedCount = (askedCount or 0) + 1 end }
end
local function asking(g)
  g.lua = { onPause = function(t, g) asked = g; askedCount = (askedCount or 0) + 1 end }
  return g
end
return {
  plain = function() host:pushGame(asking(Game())) end,
  main = function() host:pushGame(asking(MainGame())) end,
  derived = function() host:pushGame(MyGame()) end,
  plainOverMain = function()
    host:pushGame(asking(MainGame()))
    host:pushGame(asking(Game()))
  end,
}
)lua");
        start();
        engine::Engine* host = &m_engine;
        luabind::globals(lua::state)["host"] = host;
    }
    void TearDown() override {
        m_engine.destroy();
        test::ScriptBundle::TearDown();
    }
    engine::Engine& host() { return m_engine; }
    // What the host program does when the application becomes active again.
    bool askTopGameToPause() {
        zv::MainGame* main = engine::kindCast<zv::MainGame>(m_engine.getCurrentGame());
        return main && main->onPause();
    }

private:
    engine::Engine m_engine;
};

TEST_F(MainGameScriptTest, PausedFromInitializeIsClearedButFromCreatedItHolds) {
    struct Case {
        const char* hook;
        bool paused;
    };
    const Case cases[] = {{"none", false}, {"initialize", false}, {"created", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        run(std::string("local g = MainGame()\n"
                        "g.lua = require('hooks')('") +
            c.hook + "')\nhost:pushGame(g)");
        auto* game = engine::kindCast<zv::MainGame>(host().getCurrentGame());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->paused, c.paused);
    }
    EXPECT_TRUE(errors.empty());
}

// The game's script value, set from a chunk that leaves it in `value`:
// only a table whose "onPause" (read through metatables) is a real function
// is called, as a method with the game as the only other argument.
TEST_F(MainGameScriptTest, OnPauseCallsOnlyAFunctionMemberOfTheGameTable) {
    struct Case {
        const char* name;
        const char* chunk;
        bool ran;
        size_t reports;
    };
    const Case cases[] = {
        {"nothing", "value = nil", false, 0},
        {"a number", "value = 5", false, 0},
        {"a string", "value = 'onPause'", false, 0},
        {"a table without onPause", "value = { onResume = function() called = 1 end }", false, 0},
        {"onPause a number", "value = { onPause = 1 }", false, 0},
        {"onPause a callable table",
         "value = { onPause = setmetatable({}, {__call = function() called = 1 end}) }", false, 0},
        {"onPause inherited",
         "value = setmetatable({}, {__index = {onPause = function(...) called = select('#', ...) "
         "end}})",
         true, 0},
        {"onPause a function", "value = { onPause = function(...) called = select('#', ...) end }",
         true, 0},
        {"onPause raises",
         "value = { onPause = function(...) called = select('#', ...) error('paused badly') end }",
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        run(std::string("called, value = nil, nil\n") + c.chunk);
        zv::MainGame game;
        lua_getglobal(lua::state, "value");
        game.lua = lua::makeValue(lua::state, -1);
        lua_pop(lua::state, 1);
        EXPECT_EQ(game.onPause(), c.ran);
        EXPECT_EQ(errors.size(), c.reports);
        if (c.reports) {
            EXPECT_NE(errors[0].find("paused badly"), std::string::npos);
        }
        // A function that was called saw exactly the table and the game.
        const bool called = c.ran || c.reports;
        EXPECT_EQ(global("called"), called ? "2" : "<nil>");
    }
}

TEST_F(MainGameScriptTest, OnPauseGetsItsOwnTableAndTheGame) {
    run("value = {}\n"
        "function value:onPause(g) selfIsTable = rawequal(self, value); pausedGame = g end");
    zv::MainGame game;
    lua_getglobal(lua::state, "value");
    game.lua = lua::makeValue(lua::state, -1);
    lua_pop(lua::state, 1);
    EXPECT_TRUE(game.onPause());
    EXPECT_EQ(global("selfIsTable"), "true");
    EXPECT_EQ(luabind::object_cast<zv::MainGame*>(luabind::globals(lua::state)["pausedGame"]),
              &game);
}

// The host asks the top game to pause only when it passes the kind-of test
// for MainGame; a script class derived from MainGame does.
TEST_F(MainGameScriptTest, OnlyAMainGameOnTopIsAskedToPause) {
    struct Case {
        const char* push;
        bool asked;
    };
    const Case cases[] = {
        {"plain", false}, {"main", true}, {"derived", true}, {"plainOverMain", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push);
        host().destroy();
        run(std::string("asked, askedCount = nil, nil\nrequire('games').") + c.push + "()");
        EXPECT_EQ(askTopGameToPause(), c.asked);
        EXPECT_EQ(global("askedCount"), c.asked ? "1" : "<nil>");
        if (c.asked) {
            EXPECT_EQ(luabind::object_cast<engine::Game*>(luabind::globals(lua::state)["asked"]),
                      host().getCurrentGame());
        }
    }
    EXPECT_TRUE(errors.empty());
}

} // namespace
