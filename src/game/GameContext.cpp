#include "game/GameContext.h"

extern "C" {
#include <lua.h>
}

#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace zv {

std::string GameContext::getMessage() const {
    lua_State* L = lua::state;
    if (!L || context.isEmpty() || !lua_checkstack(L, 2)) return std::string();
    const int top = lua_gettop(L);
    lua::pushValue(L, context);
    std::string message;
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushliteral(L, "message");
        lua_rawget(L, -2);
        size_t length = 0;
        if (lua_type(L, -1) == LUA_TSTRING) {
            const char* text = lua_tolstring(L, -1, &length);
            message.assign(text, length);
        }
    }
    lua_settop(L, top);
    return message;
}

} // namespace zv
