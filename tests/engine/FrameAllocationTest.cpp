// What a frame step allocates once its scene has settled: only the frame's
// copy of the input queue, one set node per queued event. The scene has
// actors with looping actions, an actor that changes owner every tick (so
// the purge walks the tree every frame), a window tree with buttons, and a
// touch and a key held down (so the window walk runs every frame). Counted
// with the program's own operator new.

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/ActorBase.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/GameRenderer.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/MoveOffsetAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/TouchEvent.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Window.h"
#include "support/FakeClock.h"
#include "support/LargestBlock.h"

namespace {

using namespace engine;
using namespace engine::actions;

// Moves itself between two owners on every tick.
class Wanderer : public ActorBase {
public:
    Wanderer(ActorBase* a, ActorBase* b) : m_a(a), m_b(b) {}
    void tick(float dt) override {
        ActorBase::tick(dt);
        setOwner(getOwner() == m_a ? m_b : m_a);
    }

private:
    ActorBase* m_a;
    ActorBase* m_b;
};

class NoRenderer : public GameRenderer {
public:
    void render(Game&) override { ++frames; }
    int frames = 0;
};

LoopAction* backAndForth() {
    auto* loop = new LoopAction();
    loop->addAction(new MoveOffsetAction(0.05f, InterpAction::Smooth, Vector3<float>(1, 0, 0)));
    loop->addAction(new MoveOffsetAction(0.05f, InterpAction::Lerp, Vector3<float>(-1, 0, 0)));
    return loop;
}

TEST(FrameAllocation, ASettledFrameStepAllocatesOnlyTheCopyOfTheInputQueue) {
    test::FakeClock clock;
    NoRenderer renderer;
    Engine engine;
    engine.setRenderer(&renderer);
    engine.initialize();
    engine.created();
    Game* game = engine.pushGame(new Game());
    ASSERT_NE(game, nullptr);

    // Three levels of actors, each with a looping move and a long sleep
    // after it in a sequence.
    for (int i = 0; i < 20; ++i) {
        ActorBase* top = game->spawn(new ActorBase());
        for (int j = 0; j < 3; ++j) {
            ActorBase* middle = top->spawn(new ActorBase());
            ActorBase* leaf = middle->spawn(new ActorBase());
            for (ActorBase* actor : {top, middle, leaf}) {
                auto* sequence = new SequenceAction();
                sequence->addAction(new SleepAction(0.02f));
                sequence->addAction(backAndForth());
                actor->addAction(sequence);
            }
        }
    }
    ActorBase* left = game->spawn(new ActorBase());
    ActorBase* right = game->spawn(new ActorBase());
    left->spawn(new Wanderer(left, right));

    // Windows over the whole screen, each with two buttons.
    for (int i = 0; i < 4; ++i) {
        auto* window = static_cast<Window*>(game->getWindow()->spawn(new Window()));
        window->size = Vector2<float>(1, 1);
        for (int j = 0; j < 2; ++j) {
            auto* button = static_cast<Button*>(window->spawn(new Button()));
            button->size = Vector2<float>(0.5f, 0.5f);
            button->addAction(backAndForth());
        }
    }

    auto* touch = new input::TouchEvent();
    touch->type = input::TouchEvent::TouchStart; // Touching from the next frame on
    engine.addInputEvent(touch);
    auto* key = new input::KeyEvent();
    key->type = input::KeyEvent::KeyDown; // queued until released
    engine.addInputEvent(key);
    const size_t queued = 2;

    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advanceSeconds(1.0 / 60.0);
            engine.runFrame();
        }
    };
    frames(30); // storage grows to the scene, the loops come round
    zvtest::startTrackingLargestBlock();
    frames(120);
    zvtest::stopTrackingLargestBlock();
    EXPECT_EQ(zvtest::trackedBlocks(), 120 * queued);
    EXPECT_EQ(renderer.frames, 150);
    EXPECT_EQ(engine.getNumGames(), 1);
    engine.destroy();
}

} // namespace
