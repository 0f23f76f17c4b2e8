// Many siblings under one owner: spawning 10,000 (and 40,000) actors into
// one owned list, and purging as many destroyed siblings in one frame; and
// a chain as deep as that, each actor spawned under the last. All should
// cost about as much per actor as making and deleting the actors
// themselves (the floor measured in the same run), however long the owner's
// list or chain is: four times the actors, four times the time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/ClassInfo.h"

namespace {

using engine::ActorBase;

void perActor(benchmark::State& state) {
    state.counters["per_actor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Floor: the actors made and deleted, with no owner.
void BM_MakeAndDeleteActors(benchmark::State& state) {
    engine::ClassInfo::buildRegistry();
    std::vector<ActorBase*> actors(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (ActorBase*& actor : actors)
            actor = new ActorBase();
        for (ActorBase* actor : actors)
            delete actor;
    }
    perActor(state);
}

// Spawning 10,000 actors under one owner, then deleting the tree.
void BM_SpawnUnderOneOwner(benchmark::State& state) {
    engine::ClassInfo::buildRegistry();
    for (auto _ : state) {
        ActorBase root;
        auto* owner = root.spawn(new ActorBase());
        for (int64_t i = 0; i < state.range(0); ++i)
            owner->spawn(new ActorBase());
        ActorBase::deleteOwnedTree(&root);
    }
    perActor(state);
}

// A chain: each of 10,000 actors spawned under the one spawned before it.
void BM_SpawnChain(benchmark::State& state) {
    engine::ClassInfo::buildRegistry();
    for (auto _ : state) {
        ActorBase root;
        ActorBase* last = &root;
        for (int64_t i = 0; i < state.range(0); ++i)
            last = last->spawn(new ActorBase());
        ActorBase::deleteOwnedTree(&root);
    }
    perActor(state);
}

// Purging 10,000 destroyed siblings (spawning and destroying them is not timed).
void BM_PurgeDestroyedSiblings(benchmark::State& state) {
    engine::ClassInfo::buildRegistry();
    for (auto _ : state) {
        state.PauseTiming();
        ActorBase root;
        auto* owner = root.spawn(new ActorBase());
        for (int64_t i = 0; i < state.range(0); ++i)
            owner->spawn(new ActorBase());
        owner->destroyOwned();
        state.ResumeTiming();
        ActorBase::removeDestroyedOwned(&root);
        state.PauseTiming();
        ActorBase::deleteOwnedTree(&root);
        state.ResumeTiming();
    }
    perActor(state);
}

BENCHMARK(BM_MakeAndDeleteActors)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnUnderOneOwner)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PurgeDestroyedSiblings)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
