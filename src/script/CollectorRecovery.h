#pragma once
// The collector after a finaliser that raised.
//
// Lua 5.1 runs a finaliser (__gc) with the collector's threshold raised to
// twice the memory in use, so that no step runs inside it, and sets it back
// afterwards; a finaliser that raises skips the setting back. The collector
// then waits for that doubled memory, and doubles it again at the next
// finaliser that raises: memory grows without bound while finalisers almost
// never run. The error itself is one more script error, reported where it
// arrives (or caught by the script); after it the collector must go on at
// its own pace.

extern "C" {
#include <lua.h>
}

namespace lua {

// Restarts the collector of `L` when a raising finaliser left it waiting:
// a cycle in its finalising phase whose threshold is above anything its own
// steps set (the memory in use plus one step). The restart runs a step at
// the next allocation, and the collector sets its pace from there. A
// stopped collector stays stopped. A few loads; callProtected runs it after
// every call into Lua, nested calls included (a step inside a finaliser is
// allowed, only wasteful).
void resumeStalledCollector(lua_State* L);

} // namespace lua
