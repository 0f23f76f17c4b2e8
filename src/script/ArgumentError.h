#pragma once
// Lua's standard argument error, raised from inside a bound function.

struct lua_State;

namespace lua {

// Raises the error luaL_argerror would for argument `position` of the
// running bound function: "<where>bad argument #<n> to '<name>' (<expected>
// expected, got <type name of actualType>)", where <where> is the calling
// script's "chunk:line:" (empty when the caller is native code) and a method
// call does not count self. Throws luabind::error with the message pushed, so
// luabind raises it once the bound function's C++ frames are gone; call it
// only from a function luabind called.
[[noreturn]] void raiseArgumentError(lua_State* L, int position, const char* expected,
                                     int actualType);

} // namespace lua
