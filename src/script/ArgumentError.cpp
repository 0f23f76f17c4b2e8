#include "script/ArgumentError.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <luabind/error.hpp>

namespace lua {

void raiseArgumentError(lua_State* L, int position, const char* expected, int actualType) {
    lua_Debug ar{};
    const char* name = "?";
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar)) {
        if (ar.namewhat && std::strcmp(ar.namewhat, "method") == 0) --position;
        if (ar.name) name = ar.name;
    }
    char message[256];
    std::snprintf(message, sizeof message, "bad argument #%d to '%s' (%s expected, got %s)",
                  position, name, expected, lua_typename(L, actualType));
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    throw luabind::error(L);
}

} // namespace lua
