#include "script/ArgumentError.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <luabind/error.hpp>

#include "script/LuaState.h"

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
    // Made under protection: a finaliser that raises while the text is
    // made gives its error instead, raised the same way.
    const auto where = [](lua_State* L, void* data) {
        luaL_where(L, 2); // 0 is the protected call's runner, 1 the bound function
        lua_pushstring(L, static_cast<const char*>(data));
        lua_concat(L, 2);
        return 0;
    };
    pushProtected(L, where, message);
    throw luabind::error(L);
}

} // namespace lua
