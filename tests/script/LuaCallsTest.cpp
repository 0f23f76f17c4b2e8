// Calls from native code into scripts: the four call templates and the
// engine's hooks reaching Lua through the installed script caller.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/ActorBase.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "script/BindClass.h"
#include "script/LuaCalls.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "support/FakeClock.h"

namespace {

// A started state with Engine, Game and ActorBase declared, the published
// error texts and the log lines. Every test ends with the stack as it began.
class LuaCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records the payload of each "onLuaError" event as text in `errors` and returns true for
        // it. Every other event name gets false, so `errors` holds only error texts.
        lua::setEventPublisher([this](const char* event, const void* payload) {
            if (std::string(event) != "onLuaError") return false;
            errors.push_back(static_cast<const char*>(payload));
            return true;
        });
        // Initialization must succeed first, because the declarations below register into
        // `lua::state`.
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        // Declares class_base and the three engine classes derived from it. This lets the scripts
        // in the tests use `Engine.exact_cast` and `Game.exact_cast` on objects passed in from
        // native code.
        luabind::module(
            lua::state)[luabind::class_<engine::class_base>("class_base"),
                        lua::bindClass<engine::Engine, engine::class_base>("Engine"),
                        lua::bindClass<engine::Game, engine::class_base>("Game"),
                        lua::bindClass<engine::ActorBase, engine::class_base>("ActorBase")];
        // This is the stack height after setup. TearDown compares against it, so any call that
        // leaves values on the stack fails its test.
        m_height = lua_gettop(lua::state);
    }
    void TearDown() override {
        // Checked before shutdown, while the state still exists to be measured.
        EXPECT_EQ(lua_gettop(lua::state), m_height);
        lua::shutdown();
        // An empty publisher replaces the one that captures this fixture, since the fixture does
        // not outlive TearDown.
        lua::setEventPublisher({});
    }

    // Runs `chunk` (which must succeed) and keeps the global `name` as a value.
    static engine::ScriptValue value(const char* chunk, const char* name) {
        // The chunk text goes into the failure message, so a failing setup names itself.
        EXPECT_TRUE(lua::doString(chunk)) << chunk;
        lua_getglobal(lua::state, name);
        // The global is read from the top of the stack. The pop after it brings the stack back to
        // the height TearDown expects.
        engine::ScriptValue result = lua::makeValue(lua::state, -1);
        lua_pop(lua::state, 1);
        return result;
    }
    static std::string global(const char* name) {
        lua_getglobal(lua::state, name);
        // lua_tostring gives null for anything but strings and numbers, so nil and booleans both
        // read as "<nil>" here.
        const char* text = lua_tostring(lua::state, -1);
        std::string result = text ? text : "<nil>";
        lua_pop(lua::state, 1);
        return result;
    }

    // Texts of the onLuaError payloads, in the order they were published.
    std::vector<std::string> errors;
    std::vector<std::string> lines;
    // Declared after `lines`, so `lines` is constructed before the sink can push into it.
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};

private:
    int m_height = 0;
};

// Each case must give false with no error report and no log line: nil and non-table values, a
// table without the member, a number member, a table callable through __call, and a null member
// name.
TEST_F(LuaCallsTest, MissingOrUncallableTargetsAreSilentlyFalse) {
    struct Case {
        const char* setup; // defines `t`
        const char* member;
    };
    const Case cases[] = {
        {"t = nil", "tick"},
        {"t = false", "tick"},
        {"t = 5", "tick"},
        {"t = 'text'", "tick"},
        {"t = {}", "tick"},
        {"t = {tick = 3}", "tick"},
        {"t = {tick = setmetatable({}, {__call = function() called = true end})}", "tick"},
        {"t = {tick = function() called = true end}", nullptr},
    };
    for (const Case& c : cases) {
        const engine::ScriptValue t = value(c.setup, "t");
        // The 1.0f argument does not change the outcome; the case's setup text labels any failure.
        EXPECT_FALSE(lua::callMember(t, c.member, 1.0f)) << c.setup;
    }
    // A default ScriptValue refers to nothing and is refused the same way.
    EXPECT_FALSE(lua::callMember(engine::ScriptValue(), "tick"));
    EXPECT_FALSE(lua::callGlobal("noSuchFunction"));
    EXPECT_FALSE(lua::callGlobal(nullptr));
    EXPECT_FALSE(lua::callTableFunction("noSuchTable", "f"));
    // "string" is an existing library table, so only the function lookup fails here.
    EXPECT_FALSE(lua::callTableFunction("string", "noSuchFunction"));
    // A table handed to callFunction is not called, even though it is a value.
    EXPECT_FALSE(lua::callFunction(value("f = {}", "f")));
    // `called` is set only by the __call function or the plain function, so nil proves neither of
    // them ran.
    EXPECT_EQ(global("called"), "<nil>");
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(lines.empty());
}

// Traced: self == t gives "true" and select('#') gives 5. Then come 0.5, "word", nil from the null
// text, the table's name "extra", and nil from the null object pointer. The count 5 shows that nil
// arguments are passed on, not dropped.
TEST_F(LuaCallsTest, ArgumentsArriveInOrderWithTheirTypes) {
    const engine::ScriptValue extra = value("extra = {name = 'extra'}", "extra");
    const engine::ScriptValue t =
        value("t = {} function t:hook(...) "
              "  local parts = {tostring(self == t), tostring(select('#', ...))} "
              "  for i = 1, select('#', ...) do local v = select(i, ...) "
              "    parts[#parts + 1] = type(v) == 'table' and v.name or tostring(v) end "
              "  seen = table.concat(parts, ' ') end",
              "t");
    // Typed as a const char* so that the call passes a null text rather than a null of some other
    // type.
    const char* noText = nullptr;
    EXPECT_TRUE(lua::callMember(t, "hook", 0.5f, "word", noText, extra,
                                static_cast<engine::class_base*>(nullptr)));
    EXPECT_EQ(global("seen"), "true 5 0.5 word nil extra nil");
}

// Unlike callMember, these calls add no self argument. Two arguments give count 2, and `first` is
// the engine itself.
TEST_F(LuaCallsTest, TableFunctionAndGlobalGetNoSelf) {
    ASSERT_TRUE(lua::doString(
        "engine = {} function engine.bindEngine(...) count = select('#', ...) first = ... end "
        "function global(...) globalCount = select('#', ...) end"));
    engine::Engine theEngine;
    EXPECT_TRUE(lua::callTableFunction("engine", "bindEngine", &theEngine, "edition"));
    EXPECT_EQ(global("count"), "2");
    // `first` arrived as a bound Engine, so exact_cast finds it.
    EXPECT_TRUE(lua::doString("assert(Engine.exact_cast(first) ~= nil)"));
    EXPECT_TRUE(lua::callGlobal("global", 1.0f, 2.0f, 3.0f));
    EXPECT_EQ(global("globalCount"), "3");
    const engine::ScriptValue f = value("function f(a) fArg = a end", "f");
    EXPECT_TRUE(lua::callFunction(f, "x"));
    EXPECT_EQ(global("fArg"), "x");
}

// The member is found on Base through the metatable's __index, so the lookup honours metamethods.
// The 0.25 reaches the method as dt.
TEST_F(LuaCallsTest, MemberFoundThroughIndexMetamethodIsCalled) {
    const engine::ScriptValue t = value("Base = {} function Base:tick(dt) ticked = dt end "
                                        "t = setmetatable({}, {__index = Base})",
                                        "t");
    EXPECT_TRUE(lua::callMember(t, "tick", 0.25f));
    EXPECT_EQ(global("ticked"), "0.25");
}

// An __index that raises during the member lookup makes callMember return false. It is reported
// once, like an error inside the member.
TEST_F(LuaCallsTest, FailingIndexMetamethodIsAnOrdinaryFailure) {
    const engine::ScriptValue t =
        value("t = setmetatable({}, {__index = function() error('strict table') end})", "t");
    EXPECT_FALSE(lua::callMember(t, "tick"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("strict table"), std::string::npos);
}

TEST_F(LuaCallsTest, HookFailingEveryFrameReportsEachTimeAndKeepsTheStack) {
    const engine::ScriptValue t = value("calls = 0 t = {} function t:tick() calls = calls + 1 "
                                        "error('again') end",
                                        "t");
    // Measured after `value` has restored the stack; every frame must leave the same height.
    const int height = lua_gettop(lua::state);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(lua::callMember(t, "tick", 0.016f));
        EXPECT_EQ(lua_gettop(lua::state), height);
    }
    // The body ran on each of the three calls, so a failure does not stop later calls.
    EXPECT_EQ(global("calls"), "3");
    EXPECT_EQ(errors.size(), 3u);
    // Each failure writes exactly one "lua runtime error" line to the debug log, giving 3 lines
    // for 3 frames.
    int runtimeLines = 0;
    for (const std::string& line : lines)
        runtimeLines += line == "lua runtime error";
    EXPECT_EQ(runtimeLines, 3);
}

// A Lua method calls a C function that calls back into Lua through callGlobal while the outer call
// is still running.
TEST_F(LuaCallsTest, NestedCallsFromScriptsBackIntoNativeCodeWork) {
    lua_pushcfunction(lua::state, [](lua_State*) -> int {
        // The nested call's boolean result becomes the C function's single return value, seen in
        // Lua as `nested`.
        lua_pushboolean(lua::state, lua::callGlobal("leaf", 2.0f));
        return 1;
    });
    lua_setglobal(lua::state, "viaNative");
    const engine::ScriptValue t = value(
        "function leaf(n) leafArg = n end t = {} function t:tick() nested = viaNative() end", "t");
    EXPECT_TRUE(lua::callMember(t, "tick"));
    EXPECT_EQ(global("leafArg"), "2");
    EXPECT_EQ(global("nested"), "<nil>"); // a boolean is not text
    // Checked in Lua because `global` cannot show a boolean.
    EXPECT_TRUE(lua::doString("assert(nested == true)"));
}

// A value is made from inside a coroutine. It stays callable after the coroutine is dropped and
// two full collections have run.
TEST_F(LuaCallsTest, ValueKeptFromACoroutineOutlivesIt) {
    lua_pushcfunction(lua::state, [](lua_State* L) -> int {
        // The static pointer keeps the value across calls; a later call deletes the previous one
        // first.
        static engine::ScriptValue* kept = nullptr;
        delete kept;
        // `L` is the coroutine's thread here, and index 1 is the table passed to `keep`.
        kept = new engine::ScriptValue(lua::makeValue(L, 1));
        // Handed back as light userdata, so Lua stores only the address and does not own the
        // value.
        lua_pushlightuserdata(L, kept);
        return 1;
    });
    lua_setglobal(lua::state, "keep");
    ASSERT_TRUE(lua::doString(
        "local co = coroutine.create(function() handle = keep({tick = function() "
        "ran = true end}) end) coroutine.resume(co) co = nil collectgarbage() collectgarbage()"));
    lua_getglobal(lua::state, "handle");
    auto* kept = static_cast<engine::ScriptValue*>(lua_touserdata(lua::state, -1));
    lua_pop(lua::state, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(lua::callMember(*kept, "tick"));
    EXPECT_TRUE(lua::doString("assert(ran)"));
    // Reset while the state is still open; TearDown shuts the state down only afterwards.
    kept->reset();
}

TEST_F(LuaCallsTest, UnregisteredObjectArgumentFailsWithALogLine) {
    // A class_base type that no binding declares.
    struct Unregistered : engine::class_base {};
    Unregistered object;
    const engine::ScriptValue t = value("t = {} function t:tick() ran = true end", "t");
    lua::shutdown(); // a fresh state without the class declarations
    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    // The fresh state has no class declarations at all, so no object argument can be converted.
    const engine::ScriptValue fresh = value("t = {} function t:tick() ran = true end", "t");
    // The object cannot be passed, so the call is refused before the method runs, and a log line
    // explains why.
    EXPECT_FALSE(lua::callMember(fresh, "tick", &object));
    EXPECT_EQ(global("ran"), "<nil>");
    EXPECT_FALSE(lines.empty());
    EXPECT_FALSE(lua::callMember(t, "tick")); // a value of the closed state
}

// The engine's own hooks reach Lua through the installed caller.
TEST_F(LuaCallsTest, EngineAndGameHooksRunThroughTheScriptCaller) {
    // The fake clock controls frame time; each frame below advances it by 0.01 seconds.
    test::FakeClock clock;
    engine::Engine theEngine;
    // The engine's `lua` value is the hooks table. Its initialize, created and destroy steps call
    // the members of the same names, passing the engine.
    theEngine.lua = value("log = {} hooks = {} "
                          "function hooks:initialize(e) log[#log + 1] = 'initialize ' .. "
                          "  tostring(self == hooks and Engine.exact_cast(e) ~= nil) end "
                          "function hooks:created(e) log[#log + 1] = 'created' end "
                          "function hooks:destroy(e) log[#log + 1] = 'destroy' end",
                          "hooks");
    theEngine.initialize();
    theEngine.created();
    auto* game = new engine::Game();
    // The game's tick hook counts, checks that it got a Game, then raises. Two frames give ticks 2
    // and two error texts, so one failing frame does not block the next.
    game->lua = value("ticks = 0 gameHooks = {} "
                      "function gameHooks:tick(g, dt) ticks = ticks + 1 "
                      "  assert(Game.exact_cast(g) ~= nil) error('tick fails') end",
                      "gameHooks");
    // pushGame returns the game it was given.
    ASSERT_EQ(theEngine.pushGame(game), game);
    for (int frame = 0; frame < 2; ++frame) {
        clock.advanceSeconds(0.01);
        theEngine.runFrame();
    }
    theEngine.destroy();
    EXPECT_EQ(global("ticks"), "2");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(lua::doString("result = table.concat(log, ',')"));
    // The log order follows the call order initialize, created, destroy, and "true" confirms self
    // and the engine argument in initialize.
    EXPECT_EQ(global("result"), "initialize true,created,destroy");
}

} // namespace
