// What the deferred deletion of script-owned objects costs a frame:
// - Frame: one frame step of a game holding 10,000 script-made actors, each
//   with a script "tick" hook (every call into a script opens a deletion
//   scope; the step flushes the queue, empty here, at its end).
// - FrameDeletingDropped: one frame step in which a hook drops 10,000
//   script-made actors (moved under one script-made root the script lets go
//   of) and runs the collector: they wait in the queue and are deleted when
//   the step ends. Setup and the frame are timed together; Setup alone is
//   its own row.
// - DropOutsideAFrame: the same 10,000 actors dropped and collected at the
//   top level, deleted at once: the floor of the deletion itself.
// - ScopesAndFlush: the machinery alone, 10,000 scopes and an empty flush.
// The counter "per_actor" is the time per actor.

#include <benchmark/benchmark.h>

#include <cstdint>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <luabind/luabind.hpp>

#include "engine/DeferredDeletion.h"
#include "engine/Engine.h"
#include "engine/Timer.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"

namespace {

constexpr int kActors = 10000;

uint64_t g_now = 0;
uint64_t readClock() {
    return g_now;
}

const char* kScript = R"lua(
function fill(game, n)
  local hook = { tick = function(self, actor, dt) end }
  for i = 1, n do
    local actor = ActorBase()
    actor.lua = hook
    game:spawn(actor)
  end
end
-- n script-made actors under one root the script still holds.
function build(n)
  HELD = ActorBase()
  for i = 1, n do HELD:spawn(ActorBase()) end
end
-- A hook of the scene that lets go of HELD and collects.
function drop_in_tick(game)
  game:getScene().lua = { tick = function() HELD = nil collectgarbage() end }
end
function drop_now() HELD = nil collectgarbage() end
)lua";

struct World {
    engine::Engine engine;
    World() {
        timer::setTickSource(&readClock);
        g_now = 0;
        timer::start();
        lua::initialize(false, nullptr, "scripts");
        lua::bindEngineModule(lua::state);
        luabind::globals(lua::state)["test_engine"] = &engine;
        lua::doString(kScript);
        engine.initialize();
        engine.created();
        lua::doString("GAME = test_engine:pushGame(Game())");
    }
    ~World() {
        lua::shutdown();
        engine.destroy();
    }
    void frame() {
        g_now += 20'000'000;
        engine.runFrame();
    }
    static void call(benchmark::State& state, const char* chunk) {
        if (!lua::doString(chunk)) state.SkipWithError(chunk);
    }
};

void perActor(benchmark::State& state) {
    state.counters["per_actor"] = benchmark::Counter(
        kActors, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Frame(benchmark::State& state) {
    World world;
    World::call(state, "fill(GAME, 10000)");
    for (auto _ : state)
        world.frame();
    perActor(state);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_Setup(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        World::call(state, "build(10000)");
        state.PauseTiming();
        World::call(state, "drop_now()");
        state.ResumeTiming();
    }
    perActor(state);
}
BENCHMARK(BM_Setup)->Unit(benchmark::kMillisecond);

void BM_FrameDeletingDropped(benchmark::State& state) {
    World world;
    World::call(state, "drop_in_tick(GAME)");
    for (auto _ : state) {
        World::call(state, "build(10000)");
        world.frame();
    }
    perActor(state);
}
BENCHMARK(BM_FrameDeletingDropped)->Unit(benchmark::kMillisecond);

void BM_DropOutsideAFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        World::call(state, "build(10000)");
        World::call(state, "drop_now()");
    }
    perActor(state);
}
BENCHMARK(BM_DropOutsideAFrame)->Unit(benchmark::kMillisecond);

void BM_ScopesAndFlush(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kActors; ++i) {
            const engine::DeferredDeletion::Scope scope;
            benchmark::ClobberMemory();
        }
        engine::DeferredDeletion::flush();
    }
    perActor(state);
}
BENCHMARK(BM_ScopesAndFlush)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
