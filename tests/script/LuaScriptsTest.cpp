// Runs the Lua test scripts in tests/script/lua. Each script returns a table
// of test functions; every function becomes its own test case, run in a
// fresh Lua state with the core modules and the engine module registered.
// A test fails when its function raises an error or when the script does
// not load. The scripts can use the helpers defined below (expect_error,
// expect_eq, near).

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

#include "engine/DebugLog.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"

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
    const char* message = lua_tostring(L, 1);
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_pushstring(L, message ? message : "(non-text error)");
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// One Lua test function in a fresh state.
class LuaScriptTest : public ::testing::Test {
public:
    LuaScriptTest(fs::path script, std::string function)
        : m_script(std::move(script)), m_function(std::move(function)) {}

    void TestBody() override {
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        lua_State* L = lua::state;
        lua::bindEngineModule(L);
        ASSERT_EQ(luaL_dostring(L, kPrelude), 0);
        std::string error;
        ASSERT_TRUE(loadTests(L, m_script, error)) << error;
        lua_pushcfunction(L, traceback);
        lua_getfield(L, -2, m_function.c_str());
        const bool ok = lua_pcall(L, 0, 0, -2) == 0;
        const char* message = ok ? "" : lua_tostring(L, -1);
        EXPECT_TRUE(ok) << (message ? message : "(non-text error)");
        lua_settop(L, 0);
        lua::shutdown();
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
            ::testing::RegisterTest(suite.c_str(), "Loads", nullptr, nullptr, __FILE__, __LINE__,
                                    [error]() -> ::testing::Test* { return new ScriptLoadFailure(error); });
            continue;
        }
        for (const std::string& name : names)
            ::testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__,
                                    __LINE__, [script, name]() -> ::testing::Test* {
                                        return new LuaScriptTest(script, name);
                                    });
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    registerScripts();
    return RUN_ALL_TESTS();
}
