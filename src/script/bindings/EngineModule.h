#pragma once
// The engine module: every script-visible class of the engine core and the
// resources, registered into the global table of a Lua state in one pass.
// Runs once per state, before any game script (the game layer calls it when
// "onLuaStartup" is published).

extern "C" {
#include <lua.h>
}

namespace lua {

void bindEngineModule(lua_State* L);

} // namespace lua
