#pragma once
// The script module `evt`: the classes EventCallback, VoidEvent, CharEvent
// and BoolEvent, and the globals onLuaShutdown, onLuaError and dbg.onPrint
// (references to the system's event objects; the table dbg must exist).
//
// event:subscribe(f, t) subscribes f (a function) with t (a table passed as
// its first argument) unless the same pair is subscribed, and returns an
// EventCallback; event:unsubscribe(f, t) or event:unsubscribe(callback)
// removes it. Wrong types raise Lua's "bad argument" errors naming
// "function" or "table".

extern "C" {
#include <lua.h>
}

namespace lua {

// Registers the module on `L` (lua::bindCoreModules calls it).
void bindEvents(lua_State* L);

} // namespace lua
