// What a script's table reads and writes give, in the cases where Lua's
// quick array and string lookups meet the slow ones: present values, holes
// and keys past the array with __index and __newindex, keys that are not
// whole numbers, NaN keys, globals through an environment with __index, a
// metatable's own fields, and values stored into a table the collector has
// already marked.

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "script/LuaState.h"

namespace {

// Runs `chunk` in a fresh state; its first result as tostring gives it, or
// "error: " and the error message.
std::string run(const char* chunk) {
    lua_State* L = lua_newstate(lua::allocate, nullptr);
    luaL_openlibs(L);
    std::string result;
    if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        result = std::string("error: ") + lua_tostring(L, -1);
    } else {
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        result = lua_tostring(L, -1);
    }
    lua_close(L);
    return result;
}

TEST(LuaTableAccess, ReadsAndWritesGiveWhatTheLanguageSays) {
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        // Reads of the array part: present, holes, past the end.
        {"local t = {10, 20, 30} return t[2]", "20"},
        {"local t = {10, 20, 30} return t[4]", "nil"},
        {"local t = {10, 20, 30} return t[0]", "nil"},
        {"local t = {10, 20, 30} return t[-1]", "nil"},
        {"local t = {10, 20, 30} return t[2.0]", "20"},
        {"local t = {10, 20, 30} t[1.5] = 'half' return t[1.5] .. tostring(t[1])", "half10"},
        {"local n = 0 "
         "local t = setmetatable({1, nil, 3}, "
         "  {__index = function(_, k) n = n + 1 return 'i' .. k end}) "
         "return t[1] .. t[2] .. t[3] .. t[4] .. t[0] .. t[2.5] .. n",
         "1i23i4i0i2.54"},
        {"local t = setmetatable({1, 2}, {__index = {5, 6, 7}}) return t[2] .. t[3]", "27"},
        // Writes: a present value is replaced without __newindex, a hole or a
        // new key asks it, nil clears.
        {"local n = 0 "
         "local t = setmetatable({1, 2, 3}, "
         "  {__newindex = function(t, k, v) n = n + 1 rawset(t, k, v) end}) "
         "t[2] = 'b' t[3] = nil t[3] = 'c' t[5] = 'e' "
         "return t[2] .. t[3] .. t[5] .. n",
         "bce2"},
        {"local t = {1, 2, 3} t[2] = nil return tostring(t[2]) .. #t", "nil3"},
        {"local t = {} for i = 1, 100 do t[i] = i * i end local s = 0 "
         "for i = 1, 100 do s = s + t[i] end return s",
         "338350"},
        {"local t = {1, 2} t[0/0] = 1",
         "error: [string \"local t = {1, 2} t[0/0] = 1\"]:1: table index is NaN"},
        {"local t = {1, 2} return t[0/0]", "nil"},
        {"local t = {1, 2} t[nil] = 1",
         "error: [string \"local t = {1, 2} t[nil] = 1\"]:1: table index is nil"},
        // String keys and globals.
        {"local t = setmetatable({a = 1}, {__index = function(_, k) return 'i' .. k end}) "
         "return t.a .. t.b",
         "1ib"},
        {"local f = loadstring('return present, missing') "
         "setfenv(f, setmetatable({present = 'p'}, "
         "  {__index = function(_, k) return 'g:' .. k end})) "
         "local a, b = f() return a .. b",
         "pg:missing"},
        {"return undefinedGlobal", "nil"},
        {"return none.field",
         "error: [string \"return none.field\"]:1: attempt to index global 'none' (a nil value)"},
        // A metatable whose own fields change after it was used.
        {"local mt = {false} local t = setmetatable({}, mt) local before = tostring(t.x) "
         "mt[1] = true mt.__index = function() return 'late' end return before .. t.x",
         "nillate"},
        // Values stored into a table the collector has marked stay alive.
        {"local t = {} for i = 1, 2000 do t[i] = false end collectgarbage('collect') "
         "local bad = 0 "
         "for round = 1, 40 do "
         "  for i = 1, 2000 do t[i] = {i} end "
         "  collectgarbage('step', 1) "
         "  for i = 1, 2000 do if t[i][1] ~= i then bad = bad + 1 end end "
         "end "
         "collectgarbage('collect') "
         "for i = 1, 2000 do if t[i][1] ~= i then bad = bad + 1 end end "
         "return bad",
         "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.chunk), c.result) << c.chunk;
}

} // namespace
