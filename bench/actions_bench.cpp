// Ticking the action lists of 10,000 actors, each running the crowded
// scene's chain: its list holds a sequence, which holds a split of two loops,
// one moving the actor to a point and back, one turning it. Reported in time
// per actor per frame ("per_actor").
//
// The chains are built as scripts build them: every action made by its own
// constructor call, with the script runtime's own small blocks allocated in
// between ("scattered"; those blocks are freed afterwards, leaving holes), or
// with nothing in between ("packed"). The "cold" runs evict the caches
// before every timed tick, as drawing a frame of 10,000 sprites does. Times
// are the thread's processor time.
//
// Floor in the same run: one rotate action per actor. Each case runs with the
// actions from the engine's block pool and from the general heap.

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/BlockPool.h"
#include "engine/ClassInfo.h"
#include "engine/actions/InterpAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/RotateAction.h"
#include "engine/actions/RotateOffsetAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SplitAction.h"

namespace {

using engine::ActorBase;
using namespace engine::actions;
using V3 = Vector3<float>;

// Small blocks of the sizes a script runtime allocates beside each object it
// makes (userdata, strings, tables); kept until the scene is built.
class Litter {
public:
    explicit Litter(bool on) : m_on(on) {}
    void drop() {
        if (!m_on) return;
        const int n = 1 + static_cast<int>(m_random() % 3);
        for (int i = 0; i < n; ++i)
            m_blocks.emplace_back(new char[24 + m_random() % 100]);
    }

private:
    bool m_on;
    std::mt19937 m_random{5};
    std::vector<std::unique_ptr<char[]>> m_blocks;
};

template <class T, class... Args>
T* make(Litter& litter, Args&&... args) {
    litter.drop();
    return new T(std::forward<Args>(args)...);
}

enum class Chain { Rotate, Scene };

class Scene {
public:
    Scene(int count, Chain chain, bool scattered) {
        engine::ClassInfo::buildRegistry();
        Litter litter(scattered);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-300, 300), speed(-200, 200), spin(30, 180);
        for (int i = 0; i < count; ++i) {
            auto* actor = m_root.spawn(make<ActorBase>(litter));
            const V3 from(place(random), place(random), 0);
            actor->location = from;
            m_actors.push_back(actor);
            if (chain == Chain::Rotate) {
                actor->addAction(make<RotateAction>(litter, 1e6f, InterpAction::Lerp,
                                                    V3(0, 0, 360.0f * 1e5f)));
                continue;
            }
            const float t = 0.5f + static_cast<float>(i % 17) * 0.1f;
            const V3 to = from + V3(speed(random), speed(random), 0) * t;
            auto* moves = make<LoopAction>(litter);
            moves->addAction(make<MoveAction>(litter, t, InterpAction::Lerp, to));
            moves->addAction(make<MoveAction>(litter, t, InterpAction::Lerp, from));
            auto* turns = make<LoopAction>(litter);
            turns->addAction(make<RotateOffsetAction>(litter, 360.0f / spin(random),
                                                      InterpAction::Lerp, V3(0, 0, 360)));
            auto* split = make<SplitAction>(litter);
            split->addAction(moves);
            split->addAction(turns);
            auto* sequence = make<SequenceAction>(litter);
            sequence->addAction(split);
            actor->addAction(sequence);
        }
    }
    ~Scene() { ActorBase::deleteOwnedTree(&m_root); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void tick(float dt) {
        for (ActorBase* actor : m_actors)
            actor->tick(dt);
    }

private:
    ActorBase m_root;
    std::vector<ActorBase*> m_actors;
};

// The processor time of this thread: the machine the benchmarks run on may
// be busy with other work, which wall time would count.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Touches more memory than the caches hold.
void evictCaches() {
    static std::vector<char> junk(64u << 20);
    for (size_t i = 0; i < junk.size(); i += 64)
        junk[i] = static_cast<char>(junk[i] + 1);
    benchmark::ClobberMemory();
}

void perActor(benchmark::State& state) {
    state.counters["per_actor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: actors, scattered (0/1), cold (0/1), pool (0: actions from the
// general heap, as before the engine's block pool; 1: from the pool).
void run(benchmark::State& state, Chain chain) {
    engine::BlockPool::setUsesSharedPool(state.range(3) != 0);
    {
        Scene scene(static_cast<int>(state.range(0)), chain, state.range(1) != 0);
        const bool cold = state.range(2) != 0;
        for (auto _ : state) {
            if (cold) evictCaches();
            const double begin = threadSeconds();
            scene.tick(1.0f / 60.0f);
            state.SetIterationTime(threadSeconds() - begin);
        }
    }
    engine::BlockPool::setUsesSharedPool(true);
    perActor(state);
}

void BM_TickRotate(benchmark::State& state) {
    run(state, Chain::Rotate);
}
void BM_TickChain(benchmark::State& state) {
    run(state, Chain::Scene);
}

void cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"actors", "scattered", "cold", "pool"});
    for (int cold = 0; cold <= 1; ++cold)
        for (int pool = 0; pool <= 1; ++pool)
            b->Args({10000, 1, cold, pool});
    b->Args({10000, 0, 0, 0});
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_TickRotate)->Apply(cases);
BENCHMARK(BM_TickChain)->Apply(cases);

} // namespace

BENCHMARK_MAIN();
