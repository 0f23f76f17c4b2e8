// The game's engine at start-up: the script module "engine" is required,
// engine.bindEngine gets the engine and the edition word before the engine's
// own initialisation, and whatever the script holds (no binder, a binder of
// the wrong type, a failing binder, no script at all) the engine still
// initialises itself.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"
#include "game/ZorvexEngine.h"
#include "game/support/ScriptBundle.h"
#include "script/LuaState.h"
#include "script/ScriptPtr.h"

namespace {

constexpr float kCap = 1.0f / 60.0f;

class ZorvexEngineTest : public test::ScriptBundle {
protected:
    // The object the global `name` holds, or null when it holds no T.
    template <class T>
    static T* globalObject(const char* name) {
        return luabind::object_cast_nothrow<T*>(luabind::globals(lua::state)[name])
            .get_value_or(nullptr);
    }
    zv::ZorvexEngine engine;
};

// Anything but a table holding a real function: nothing is called, nothing
// is logged, and the engine initialises itself all the same. A module that
// cannot be required is reported once (as any failing chunk) and changes
// nothing else. Either way the game's script did not start, and the
// engine's start failure says why, with the script's own error where there
// was one.
TEST_F(ZorvexEngineTest, GlobalsThatAreNoBinderCallNothingAndTheEngineStillInitialises) {
    struct Case {
        const char* name;
        const char* script; // null: no module "engine" at all
        size_t reports;
        const char* failure; // what the start failure begins with
        const char* error;   // and holds after it
    };
    const char* const noBinder = "the engine script has no function engine.bindEngine";
    const char* const notLoaded = "the engine script could not be loaded: ";
    const Case cases[] = {
        {"table without bindEngine", "engine = { other = function() called = true end }", 0,
         noBinder, ""},
        {"bindEngine a callable table",
         "engine = { bindEngine = setmetatable({}, {__call = function() called = true end}) }", 0,
         noBinder, ""},
        {"bindEngine a string", "engine = { bindEngine = 'bindEngine' }", 0, noBinder, ""},
        {"engine a function", "engine = function() called = true end", 0, noBinder, ""},
        {"engine a string", "engine = 'bindEngine'", 0, noBinder, ""},
        {"engine not set", "local engine = { bindEngine = function() called = true end }", 0,
         noBinder, ""},
        {"no module", nullptr, 1, notLoaded, "module 'engine' not found"},
        {"module does not compile", "engine = {", 1, notLoaded,
         "engine.lua\"]:1: unexpected symbol"},
        {"module raises before binding",
         "error('not today')\nengine = { bindEngine = function() called = true end }", 1, notLoaded,
         "engine.lua\"]:1: not today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeScript("engine.lua");
        if (c.script) script("engine.lua", c.script);
        start();
        errors.clear();
        lines.clear();
        clock.setNanoseconds(2500000000ull);
        zv::ZorvexEngine fresh;
        fresh.initialize();
        EXPECT_EQ(global("called"), "<nil>");
        EXPECT_EQ(errors.size(), c.reports);
        EXPECT_FALSE(logged("lua runtime error"));
        EXPECT_EQ(fresh.delta_time_cap, kCap);
        EXPECT_EQ(fresh.getLastFrameTime(), 2.5);
        const std::string failure = fresh.startFailure();
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        EXPECT_NE(failure.find(c.error, std::strlen(c.failure)), std::string::npos) << failure;
        lua::shutdown();
    }
}

TEST_F(ZorvexEngineTest, WithoutALuaStateTheEngineStillInitialises) {
    engine.initialize();
    EXPECT_EQ(engine.delta_time_cap, kCap);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(engine.startFailure(), "") << "nothing was tried";
}

// Two arguments, no self: the engine object (typed as the game's engine,
// not owned by the script) and "gildmark"; before the engine's own
// initialisation, whose script hook then finds what bindEngine set up.
TEST_F(ZorvexEngineTest, BinderGetsTheEngineAndTheEditionWordBeforeTheEngineInitialises) {
    script("engine.lua", R"lua(
engine = {}
function engine.bindEngine(...)
  count = select('#', ...)
  first, second = ...
  firstIsTable = rawequal(first, engine)
  capAtBinding = first.delta_time_cap
  first.lua = { initialize = function(self, e) initializedWith = e end }
end
)lua");
    start();
    engine.initialize();
    EXPECT_EQ(global("count"), "2");
    EXPECT_EQ(global("second"), "gildmark");
    EXPECT_EQ(global("firstIsTable"), "false");
    EXPECT_EQ(globalObject<zv::ZorvexEngine>("first"), &engine);
    EXPECT_EQ(global("capAtBinding"), "0");
    EXPECT_EQ(globalObject<engine::Engine>("initializedWith"), &engine);
    EXPECT_EQ(engine.delta_time_cap, kCap);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(engine.startFailure(), "");

    engine.created();
    run("exactly = ZorvexEngine.exact_cast(first) ~= nil\n"
        "asEngine = Engine.exact_cast(first) ~= nil");
    EXPECT_EQ(global("exactly"), "true");
    EXPECT_EQ(global("asEngine"), "false");
    // The script's reference does not own the engine: collecting it leaves
    // the engine alone.
    run("first, initializedWith = nil, nil\ncollectgarbage('collect')");
    EXPECT_EQ(engine.delta_time_cap, kCap);
}

// A failing binder is reported ("onLuaError" with the formatted text, the
// debug log with the runtime-error line); start-up goes on and runs the
// engine hook the binder installed before failing.
TEST_F(ZorvexEngineTest, FailingBinderIsReportedAndTheEngineStillInitialises) {
    script("engine.lua", R"lua(
engine = {}
function engine.bindEngine(e, edition)
  e.lua = { initialize = function(self, e) initialized = true end }
  error('no binding for ' .. edition)
end
)lua");
    start();
    engine.initialize();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no binding for gildmark"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("engine.lua\"]:5:"), std::string::npos) << errors[0];
    EXPECT_TRUE(logged("lua runtime error"));
    EXPECT_EQ(engine.delta_time_cap, kCap);
    EXPECT_EQ(global("initialized"), "true");
    EXPECT_EQ(engine.startFailure(), "engine.bindEngine failed: " + errors[0]);
}

// While the script builds its first game (bindEngine, the hooks
// "initialize" and "created") the collector runs cycle after cycle, so the
// temporaries made beside the long-lived objects are taken as they go; once
// start-up is over the same work runs far fewer cycles (the usual pacing).
// A finaliser that re-arms itself counts the cycles; each build starts from
// the same live data (the world of the one before is garbage by then).
TEST_F(ZorvexEngineTest, StartUpCollectsAsItGoesAndFramesAtTheUsualPace) {
    script("engine.lua", R"lua(
cycles = 0
local function sentinel()
  getmetatable(newproxy(true)).__gc = function() cycles = cycles + 1; sentinel() end
end
sentinel()
function build()
  local before, world = cycles, {}
  for i = 1, 20000 do
    local a, b, c = {i}, {i}, {i}
    world[i] = {i, i}
  end
  return cycles - before
end
engine = {}
function engine.bindEngine(e)
  e.lua = { created = function() createdCycles = build() end }
  boundCycles = build()
end
)lua");
    start();
    engine.initialize();
    engine.created();
    run("laterCycles = build()");
    const int bound = std::stoi(global("boundCycles"));
    const int created = std::stoi(global("createdCycles"));
    const int later = std::stoi(global("laterCycles"));
    EXPECT_GE(later, 1);
    EXPECT_GE(bound, 3 * later) << bound << " cycles at start-up, " << later << " later";
    EXPECT_GE(created, 3 * later) << created << " cycles at start-up, " << later << " later";
}

TEST_F(ZorvexEngineTest, ProcessEngineIsOneEngineOfTheGameClass) {
    zv::ZorvexEngine& process = zv::ZorvexEngine::get();
    EXPECT_EQ(&process, &zv::ZorvexEngine::get());
    EXPECT_TRUE(engine::isExactly<zv::ZorvexEngine>(&process));
    EXPECT_TRUE(engine::isKindOf<engine::Engine>(&process));
    EXPECT_FALSE(engine::isExactly<engine::Engine>(&process));
    EXPECT_EQ(process.getNumGames(), 0);
    EXPECT_TRUE(process.lua.isEmpty());
}

} // namespace
