// The interpreter is built with 4-byte float numbers and luabind is built
// against it: a bound class works from Lua, and numbers behave as floats.

#include <gtest/gtest.h>

#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

namespace {

// A plain class bound to Lua by BoundClassIsUsableFromLua; half() divides as float, so a value of
// 7 gives 3.5.
struct Counter {
    int value = 0;
    void add(int n) { value += n; }
    float half() const { return static_cast<float>(value) / 2.0f; }
};

struct LuaState {
    // Owns a fresh state with the standard libraries and luabind opened; the destructor closes it.
    LuaState() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luabind::open(L);
    }
    ~LuaState() { lua_close(L); }

    // Runs `code` and returns the string it returns (or the error text).
    std::string eval(const char* code) {
        // A load error and a run error both leave their message on top of the stack, so one branch
        // handles both.
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return "error: " + error;
        }
        // Numbers count as strings here and are converted; popping keeps the stack balanced
        // between calls.
        std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
        lua_pop(L, 1);
        return result;
    }

    lua_State* L;
};

TEST(LuabindSmoke, NumbersAreFourByteFloats) {
    // With 4-byte numbers, 2^24 + 1 rounds back to 2^24, and tostring shows seven significant
    // digits, so 16777217 prints as 1.677722e+07.
    EXPECT_EQ(sizeof(lua_Number), 4u);
    LuaState lua;
    EXPECT_EQ(lua.eval("return tostring(1/3)"), "0.3333333");
    EXPECT_EQ(lua.eval("return tostring(2^24 + 1 == 2^24)"), "true");
    EXPECT_EQ(lua.eval("return tostring(0.1)"), "0.1");
    EXPECT_EQ(lua.eval("return tostring(tonumber('16777217'))"), "1.677722e+07");
}

TEST(LuabindSmoke, BoundClassIsUsableFromLua) {
    LuaState lua;
    luabind::module(lua.L)[luabind::class_<Counter>("Counter")
                               .def(luabind::constructor<>())
                               .def("add", &Counter::add)
                               .def("half", &Counter::half)
                               .def_readwrite("value", &Counter::value)];
    EXPECT_EQ(lua.eval("local c = Counter() c:add(3) c:add(4) return tostring(c.value) .. ' ' .. "
                       "tostring(c:half())"),
              "7 3.5");
    // A string argument matches no overload of add(int), so only the presence of "error" in the
    // result is checked.
    EXPECT_NE(lua.eval("local c = Counter() c:add('x') return 'no error'").find("error"),
              std::string::npos);
}

TEST(LuabindSmoke, NativeModuleLoadingIsUnavailable) {
    LuaState lua;
    // loadlib returns nil and this message because the interpreter is built without dynamic
    // library loading.
    EXPECT_EQ(lua.eval("local f, err = package.loadlib('libm.so.6', 'sin') "
                       "return tostring(f) .. ' ' .. tostring(err)"),
              "nil dynamic libraries not enabled; check your Lua installation");
}

} // namespace
