#include "script/CollectorRecovery.h"

// Lua's global state, included last (its macros have plain names): read
// only, the restart goes through the API.
extern "C" {
#include <internal/lstate.h>
}

namespace lua {

namespace {

// lgc.h's values, which the Lua prefix does not install: the finalising
// phase of a cycle and the size of one step.
constexpr lu_byte kFinalising = 4; // GCSfinalize
constexpr lu_mem kStepSize = 1024; // GCSTEPSIZE

} // namespace

void resumeStalledCollector(lua_State* L) {
    if (!L) return;
    const global_State* g = G(L);
    // MAX_LUMEM: stopped (collectgarbage("stop")).
    if (g->gcstate == kFinalising && g->GCthreshold != MAX_LUMEM &&
        g->GCthreshold > g->totalbytes + kStepSize)
        lua_gc(L, LUA_GCRESTART, 0);
}

} // namespace lua
