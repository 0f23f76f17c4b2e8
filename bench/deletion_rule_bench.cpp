// What the deletion rule costs a script running outside a frame step (the
// game's start-up, a chunk the host runs): what the collector frees there
// waits in the deletion queue until control is back in the host, instead of
// going at once.
//
// Each row runs 10,000 operations from one Lua loop, started by a plain
// lua_pcall (no host entry, so no deletion scope is open), with the
// collector at Lua's defaults. After every operation the loop calls a C
// function:
// - "queued" (the rule): the function does nothing; the queue is flushed
//   once, after the loop, as the host does when the chunk returns;
// - "atOnce" (as before the rule): the function flushes the queue, so what
//   the operation's collection freed is deleted right after it.
// Both do the same deletions, inside the timed loop; the counter "per_op"
// is the time per operation, "queued_at_end" the objects waiting in the
// queue when the loop returns. Compare the two rows of each operation.
// Operations:
// - PropertyWrite: `held.location = v` on one actor the script holds
//   (nothing dies: the rule has nothing to do);
// - PropertyWriteNewActor: a new script-made actor each time, its location
//   written, then dropped (every actor dies and is queued);
// - Spawn: `parent:spawn(ActorBase())`, the parent (script-made, held)
//   replaced by a new one every 100 spawns, so the collector frees trees of
//   100 actors.

#include <benchmark/benchmark.h>

#include <cstddef>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/DeferredDeletion.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"

namespace {

constexpr int kOps = 10000;

const char* kScript = R"lua(
local v = v3f(1, 2, 3)
local held = ActorBase()
function property_write(n, after)
  for i = 1, n do
    held.location = v
    after()
  end
end
function property_write_new_actor(n, after)
  for i = 1, n do
    local actor = ActorBase()
    actor.location = v
    after()
  end
end
function spawn(n, after)
  local parent = ActorBase()
  for i = 1, n do
    if i % 100 == 0 then parent = ActorBase() end
    parent:spawn(ActorBase())
    after()
  end
end
)lua";

int doNothing(lua_State*) {
    return 0;
}

int flushNow(lua_State*) {
    engine::DeferredDeletion::flush();
    return 0;
}

struct State {
    State() {
        lua::initialize(false, nullptr, "scripts");
        lua::bindEngineModule(lua::state);
        lua::doString(kScript);
    }
    ~State() { lua::shutdown(); }
};

// Calls the global `function`(kOps, after) by a plain protected call.
void runLoop(benchmark::State& state, const char* function, lua_CFunction after) {
    lua_State* L = lua::state;
    lua_getglobal(L, function);
    lua_pushnumber(L, kOps);
    lua_pushcfunction(L, after);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

template <bool atOnce>
void run(benchmark::State& state, const char* function) {
    State lua;
    std::size_t waiting = 0;
    for (auto _ : state) {
        runLoop(state, function, atOnce ? &flushNow : &doNothing);
        waiting = engine::DeferredDeletion::pending();
        engine::DeferredDeletion::flush();
    }
    state.counters["per_op"] = benchmark::Counter(
        kOps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["queued_at_end"] = static_cast<double>(waiting);
}

// Each loop of the script, with deletion queued for the host (the rule) and
// done right after each operation.
void queued(benchmark::State& s, const char* function) {
    run<false>(s, function);
}
void atOnce(benchmark::State& s, const char* function) {
    run<true>(s, function);
}
BENCHMARK_CAPTURE(queued, PropertyWrite, "property_write")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(atOnce, PropertyWrite, "property_write")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(queued, PropertyWriteNewActor, "property_write_new_actor")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(atOnce, PropertyWriteNewActor, "property_write_new_actor")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(queued, Spawn, "spawn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(atOnce, Spawn, "spawn")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
