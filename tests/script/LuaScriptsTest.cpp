// Runs the Lua test scripts in tests/script/lua. Each script returns a table
// of test functions; every function becomes its own test case, run in a
// fresh Lua state with the core modules and the engine module registered.
// A test fails when its function raises an error or when the script does
// not load. The scripts can use the helpers defined below (expect_error,
// expect_eq, near) and the test engine:
//   test_engine             an Engine (frame clock stopped at 0, no renderer)
//   start_engine()          its initialize then created steps (created
//                           numbers the class registry for the process)
//   destroy_engine()        its destroy step
//   run_frames(n, seconds)  n frame steps, the clock advancing `seconds`
//                           before each
//   queue_key(up)           queues a key event (key-down; key-up when `up`)
//                           on test_engine
//   queue_event(kind, fields)
//                           queues a new event of `kind` ("touch", "mouse",
//                           "scroll" or "key") on test_engine with the
//                           fields of the table `fields` (type, x, y, lx, ly,
//                           taps, button, clicks, dx, dy, dz, keycode, value,
//                           modifiers; absent ones keep the defaults);
//                           returns the event's id
//   take_debug_log()        the debug log's lines since the test began or
//                           the last call, each ended by a newline
//   hold_modifiers(mask)    the modifier flags KeyModifierState reads from
//                           now on (0 at the start of every test)
//   ProbeActor, probe_deletions()
//                           an actor class that counts its deletions
//   back_in_host()          deletes what scripts let go of, as the host
//                           does when control comes back to it (the end of a
//                           chunk it runs; a frame step does it at its end);
//                           nothing while a frame step or hook runs
// Texture and mesh names under the scheme "test" resolve to stand-ins (an
// empty texture instance, a mesh that draws nothing); other names to nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "engine/ActorBase.h"
#include "engine/DebugLog.h"
#include "engine/DeferredDeletion.h"
#include "engine/Engine.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/KeyModifierState.h"
#include "engine/input/MouseEvent.h"
#include "engine/input/ScrollWheelEvent.h"
#include "engine/input/TouchEvent.h"
#include "resources/Mesh.h"
#include "resources/TextureInstance.h"
#include "script/BindClass.h"
#include "script/InstanceOperators.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"
#include "support/FakeActorAssets.h"
#include "support/FakeClock.h"

namespace {

namespace fs = std::filesystem;

// Helpers every test script gets as globals.
const char* kPrelude = R"lua(
function expect_eq(actual, expected, what)
  if actual ~= expected then
    error((what or "value") .. ": expected " .. tostring(expected) ..
          ", got " .. tostring(actual), 2)
  end
end
function near(a, b, tolerance)
  return math.abs(a - b) <= (tolerance or 1e-5)
end
function expect_near(actual, expected, tolerance, what)
  if not near(actual, expected, tolerance) then
    error((what or "value") .. ": expected " .. tostring(expected) ..
          ", got " .. tostring(actual), 2)
  end
end
-- Calls fn and expects it to raise an error whose text contains `pattern`
-- (a plain substring; nil accepts any error). Returns the error text.
function expect_error(fn, pattern)
  local ok, message = pcall(fn)
  if ok then error("expected an error" .. (pattern and (" containing '" .. pattern .. "'") or ""), 2) end
  message = tostring(message)
  if pattern and not string.find(message, pattern, 1, true) then
    error("error '" .. message .. "' does not contain '" .. pattern .. "'", 2)
  end
  return message
end
)lua";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Loads the script and leaves its table of tests on the stack; on failure
// returns false with the message in `error`.
bool loadTests(lua_State* L, const fs::path& path, std::string& error) {
    const std::string text = readFile(path);
    const std::string chunkName = "@" + path.filename().string();
    if (luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str()) != 0 ||
        lua_pcall(L, 0, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        error = message ? message : "(non-text error)";
        lua_pop(L, 1);
        return false;
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        error = "the script does not return a table of tests";
        return false;
    }
    return true;
}

int traceback(lua_State* L) {
    // The test has failed: a finaliser that raises while the traceback is
    // made would replace its error.
    lua_gc(L, LUA_GCSTOP, 0);
    const char* message = lua_tostring(L, 1);
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_pushstring(L, message ? message : "(non-text error)");
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// A mesh that draws nothing.
class StandInMesh : public engine::Mesh {
public:
    void bind() override {}
    void render() override {}
};

// Resolves names under the scheme "test" to stand-ins.
class StandInAssets : public test::FakeActorAssets {
public:
    std::unique_ptr<engine::ActorTexture> loadTexture(const engine::URI& uri,
                                                      const engine::TextureOptions&) override {
        if (uri.m_scheme != "test") return nullptr;
        return std::make_unique<engine::TextureInstance>(nullptr);
    }
    std::shared_ptr<engine::ActorMesh> loadMesh(const engine::URI& uri) override {
        if (uri.m_scheme != "test") return nullptr;
        return std::make_shared<StandInMesh>();
    }
};

// An actor that counts its deletions (probe_deletions()).
struct ProbeActor : engine::ActorBase {
    ~ProbeActor() override {
        releaseAnchor();
        ++deletions;
    }
    static inline int deletions = 0;
};

// The engine of the running test.
struct TestEngine {
    test::FakeClock clock;
    StandInAssets assets;
    engine::Engine engine;
};
TestEngine* g_testEngine = nullptr;

void startEngine() {
    g_testEngine->engine.initialize();
    g_testEngine->engine.created();
}
void destroyEngine() {
    g_testEngine->engine.destroy();
}
int probeDeletions() {
    return ProbeActor::deletions;
}
void queueKey(bool up) {
    auto* event = new engine::input::KeyEvent();
    event->type = up ? engine::input::KeyEvent::KeyUp : engine::input::KeyEvent::KeyDown;
    g_testEngine->engine.addInputEvent(event);
}

// A number field of the table at `index` (`fallback` when absent).
lua_Number numberField(lua_State* L, int index, const char* name, lua_Number fallback) {
    lua_getfield(L, index, name);
    const lua_Number value = lua_isnil(L, -1) ? fallback : luaL_checknumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// An int field of the table at `index`: whole values within int32 only.
int intField(lua_State* L, int index, const char* name, int fallback) {
    const lua_Number value = numberField(L, index, name, fallback);
    if (!(value >= -2147483648.0 && value <= 2147483520.0))
        return luaL_error(L, "queue_event: bad %s", name);
    return static_cast<int>(value);
}

float floatField(lua_State* L, int index, const char* name) {
    return static_cast<float>(numberField(L, index, name, 0));
}

// queue_event(kind, fields): see the header.
int queueEvent(lua_State* L) {
    const std::string kind = luaL_checkstring(L, 1);
    if (lua_isnoneornil(L, 2)) lua_newtable(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    engine::input::InputEvent* event = nullptr;
    using namespace engine::input;
    if (kind == "touch") {
        auto* touch = new TouchEvent();
        touch->type = static_cast<TouchEvent::InputType>(intField(L, 2, "type", touch->type) & 7);
        touch->location = {floatField(L, 2, "x"), floatField(L, 2, "y")};
        touch->last_location = {floatField(L, 2, "lx"), floatField(L, 2, "ly")};
        touch->taps = intField(L, 2, "taps", 0);
        event = touch;
    } else if (kind == "mouse") {
        auto* mouse = new MouseEvent();
        mouse->type = static_cast<MouseEvent::InputType>(intField(L, 2, "type", 0) & 3);
        mouse->location = {floatField(L, 2, "x"), floatField(L, 2, "y")};
        mouse->last_location = {floatField(L, 2, "lx"), floatField(L, 2, "ly")};
        mouse->button_index = intField(L, 2, "button", 0);
        mouse->clicks = intField(L, 2, "clicks", 0);
        event = mouse;
    } else if (kind == "scroll") {
        auto* scroll = new ScrollWheelEvent();
        scroll->dx = floatField(L, 2, "dx");
        scroll->dy = floatField(L, 2, "dy");
        scroll->dz = floatField(L, 2, "dz");
        event = scroll;
    } else if (kind == "key") {
        auto* key = new KeyEvent();
        const bool up = intField(L, 2, "type", 0) == KeyEvent::KeyUp;
        key->type = up ? KeyEvent::KeyUp : KeyEvent::KeyDown;
        key->keycode = intField(L, 2, "keycode", 0);
        key->value = static_cast<int8_t>(intField(L, 2, "value", 0) & 0xff);
        key->modifiers = static_cast<uint32_t>(numberField(L, 2, "modifiers", 0));
        event = key;
    } else {
        return luaL_error(L, "queue_event: unknown kind '%s'", kind.c_str());
    }
    lua_pushinteger(L, event->getId());
    g_testEngine->engine.addInputEvent(event);
    return 1;
}

// The modifier flags of hold_modifiers.
uint32_t g_heldModifiers = 0;
uint32_t heldModifiers() {
    return g_heldModifiers;
}
void holdModifiers(double mask) {
    g_heldModifiers = mask >= 0 && mask < 4294967296.0 ? static_cast<uint32_t>(mask) : 0;
}

// run_frames(n, seconds): a whole n from 0 to 100000, seconds finite and not
// negative.
int runFrames(lua_State* L) {
    const lua_Number count = luaL_checknumber(L, 1);
    const lua_Number seconds = luaL_checknumber(L, 2);
    if (!(count >= 0 && count <= 100000)) return luaL_error(L, "run_frames: bad frame count");
    if (!(seconds >= 0 && seconds < 1e6)) return luaL_error(L, "run_frames: bad step");
    for (int i = 0; i < static_cast<int>(count); ++i) {
        g_testEngine->clock.advanceSeconds(seconds);
        g_testEngine->engine.runFrame();
    }
    return 0;
}

// The debug log's lines since the test started or the last call, each
// ended by a newline: take_debug_log() -> string.
std::vector<std::string> g_debugLines;
int takeDebugLog(lua_State* L) {
    std::string text;
    for (const std::string& line : g_debugLines)
        text += line + "\n";
    g_debugLines.clear();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int backInHost(lua_State*) {
    engine::DeferredDeletion::flush();
    return 0;
}

void bindTestEngine(lua_State* L, TestEngine& testEngine) {
    g_testEngine = &testEngine;
    ProbeActor::deletions = 0;
    luabind::module(L)
        [lua::bindClass<ProbeActor, engine::ActorBase>("ProbeActor").def(luabind::constructor<>()),
         luabind::def("start_engine", &startEngine), luabind::def("destroy_engine", &destroyEngine),
         luabind::def("probe_deletions", &probeDeletions), luabind::def("queue_key", &queueKey),
         luabind::def("hold_modifiers", &holdModifiers)];
    luabind::globals(L)["test_engine"] = &testEngine.engine;
    lua_register(L, "run_frames", &runFrames);
    lua_register(L, "queue_event", &queueEvent);
    lua_register(L, "take_debug_log", &takeDebugLog);
    lua_register(L, "back_in_host", &backInHost);
    g_heldModifiers = 0;
}

// One Lua test function in a fresh state.
class LuaScriptTest : public ::testing::Test {
public:
    LuaScriptTest(fs::path script, std::string function)
        : m_script(std::move(script)), m_function(std::move(function)) {}

    void TestBody() override {
        TestEngine testEngine;
        g_debugLines.clear();
        const dbg::ScopedSink sink([](const std::string& line) { g_debugLines.push_back(line); });
        const engine::input::ModifierSource previous =
            engine::input::setModifierSource(&heldModifiers);
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        lua_State* L = lua::state;
        lua::bindEngineModule(L);
        bindTestEngine(L, testEngine);
        lua::guardConstructors(L);
        run(L);
        // Closing the state deletes what the scripts still own; the engine's
        // games go with its destroy step, which finds no script to call.
        lua_settop(L, 0);
        lua::shutdown();
        testEngine.engine.destroy();
        g_testEngine = nullptr;
        engine::input::setModifierSource(previous);
    }

private:
    void run(lua_State* L) {
        ASSERT_EQ(luaL_dostring(L, kPrelude), 0);
        std::string error;
        ASSERT_TRUE(loadTests(L, m_script, error)) << error;
        lua_pushcfunction(L, traceback);
        lua_getfield(L, -2, m_function.c_str());
        const bool ok = lua_pcall(L, 0, 0, -2) == 0;
        const char* message = ok ? "" : lua_tostring(L, -1);
        EXPECT_TRUE(ok) << (message ? message : "(non-text error)");
    }

private:
    fs::path m_script;
    std::string m_function;
};

// The names of a script's test functions, sorted; a script that does not
// load registers one failing case under its own name.
std::vector<std::string> testNames(const fs::path& script, std::string& error) {
    std::vector<std::string> names;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Loading only collects names: bindings are absent here, so the script's
    // top level must not use them.
    if (loadTests(L, script, error)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1))
                names.emplace_back(lua_tostring(L, -2));
            lua_pop(L, 1);
        }
    }
    lua_close(L);
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptLoadFailure : public ::testing::Test {
public:
    explicit ScriptLoadFailure(std::string error) : m_error(std::move(error)) {}
    void TestBody() override { FAIL() << m_error; }

private:
    std::string m_error;
};

void registerScripts() {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(ZV_LUA_TEST_DIR))
        if (entry.path().extension() == ".lua") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    for (const fs::path& script : scripts) {
        const std::string suite = "Lua_" + script.stem().string();
        std::string error;
        const std::vector<std::string> names = testNames(script, error);
        if (!error.empty()) {
            ::testing::RegisterTest(
                suite.c_str(), "Loads", nullptr, nullptr, __FILE__, __LINE__,
                [error]() -> ::testing::Test* { return new ScriptLoadFailure(error); });
            continue;
        }
        for (const std::string& name : names)
            ::testing::RegisterTest(
                suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                [script, name]() -> ::testing::Test* { return new LuaScriptTest(script, name); });
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    registerScripts();
    return RUN_ALL_TESTS();
}
