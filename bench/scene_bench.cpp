// The frame step without drawing: tick a scene of 10,000 actors, then purge
// it, as a game does every frame. Each actor runs a looping interpolated
// action; the peer in the same run is the same scene without actions, so
// the difference is what the actions cost. Reported as time per actor per
// frame ("per_actor").

#include <benchmark/benchmark.h>

#include <functional>

#include "engine/ActorBase.h"
#include "engine/ClassInfo.h"
#include "engine/actions/AlphaAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/MoveOffsetAction.h"
#include "engine/actions/ScaleAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/actions/SplitAction.h"

namespace {

using engine::ActorBase;
using namespace engine::actions;

constexpr int kActors = 10000;
constexpr float kStep = 1.0f / 60.0f;

// A root with one scene actor owning `kActors` actors, each given the
// action `make` returns (none when it returns null).
class BenchScene {
public:
    explicit BenchScene(const std::function<Action*(int)>& make) {
        engine::ClassInfo::buildRegistry();
        m_root.spawn(m_scene);
        for (int i = 0; i < kActors; ++i) {
            auto* actor = m_scene->spawn(new ActorBase());
            if (Action* action = make(i)) actor->addAction(action);
        }
    }
    ~BenchScene() { ActorBase::deleteOwnedTree(&m_root); }
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    // As a game runs its frames: the walks keep their storage.
    void frame() {
        ActorBase::tickTree(m_scene, kStep, m_walks);
        ActorBase::removeDestroyedOwned(&m_root, m_walks);
    }

private:
    ActorBase m_root;
    engine::ActorWalkStorage m_walks;
    ActorBase* m_scene = new ActorBase();
};

void runFrames(benchmark::State& state, BenchScene& scene) {
    for (auto _ : state)
        scene.frame();
    state.counters["per_actor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kActors,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Peer: the same tree, no actions.
void BM_FrameWithoutActions(benchmark::State& state) {
    BenchScene scene([](int) -> Action* { return nullptr; });
    runFrames(state, scene);
}

// Back and forth along x for ever: two offset moves in a loop.
void BM_FrameLoopingMove(benchmark::State& state) {
    BenchScene scene([](int i) -> Action* {
        auto* loop = new LoopAction();
        const float d = 0.5f + static_cast<float>(i % 7) * 0.25f;
        loop->addAction(new MoveOffsetAction(d, InterpAction::Smooth, Vector3<float>(10, 0, 0)));
        loop->addAction(new MoveOffsetAction(d, InterpAction::Smooth, Vector3<float>(-10, 0, 0)));
        return loop;
    });
    runFrames(state, scene);
}

// A richer loop: a move, a fade and a scale side by side, then a pause.
void BM_FrameLoopingMoveFadeScale(benchmark::State& state) {
    BenchScene scene([](int i) -> Action* {
        auto* loop = new LoopAction();
        const float d = 0.5f + static_cast<float>(i % 7) * 0.25f;
        loop->addAction(new MoveOffsetAction(d, InterpAction::Lerp, Vector3<float>(5, 5, 0)));
        auto* split = new SplitAction();
        split->addAction(new AlphaAction(d, InterpAction::Fall, (i % 2) ? 0.0f : 1.0f));
        split->addAction(new ScaleAction(d, InterpAction::Ramp, Vector3<float>(2, 2, 1)));
        loop->addAction(split);
        loop->addAction(new SleepAction(0.25f));
        return loop;
    });
    runFrames(state, scene);
}

BENCHMARK(BM_FrameWithoutActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLoopingMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLoopingMoveFadeScale)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
