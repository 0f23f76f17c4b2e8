// Timed actions: counting down, zero and odd durations, and the work of
// the sleep, hide and destroy actions when their time is up.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/DestroyAction.h"
#include "engine/actions/HideAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SleepAction.h"
#include "support/RecordingScriptCaller.h"

namespace {

using namespace engine::actions;
using actions_test::ProbeAction;
using actions_test::Scene;

// One row of the parameterised countdown test; doneAfter is compared with the number of the first
// update after which isDone is true, and -1 means 100 updates passed without it.
struct CountdownCase {
    const char* name;
    float duration;
    float dt;
    int doneAfter; // updates until done; -1: not done after 100
};

class TimedCountdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(TimedCountdown, IsDoneAfterTheExpectedUpdate) {
    const CountdownCase& c = GetParam();
    SleepAction sleep(c.duration);
    sleep.start();
    int doneAt = -1;
    // isDone is read only after each update, so even a zero duration counts as done at update 1.
    // For ExactSteps, 0.25 steps leave 0.75, 0.5, 0.25 and 0, so doneAt is 4. For
    // StepsThatOvershoot, 0.3 steps leave 0.7, 0.4, 0.1 and about -0.2, which is also 4.
    for (int i = 1; i <= 100 && doneAt < 0; ++i) {
        sleep.update(c.dt);
        if (sleep.isDone()) doneAt = i;
    }
    EXPECT_EQ(doneAt, c.doneAfter);
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A zero step finishes zero and negative durations at once, but never a positive one. One
// 10-second step ends a 0.5-second sleep in a single update.
const CountdownCase kCountdownCases[] = {
    {"ExactSteps", 1.0f, 0.25f, 4},
    {"StepsThatOvershoot", 1.0f, 0.3f, 4},
    {"ZeroDurationWithZeroStep", 0.0f, 0.0f, 1},
    {"NegativeDurationWithZeroStep", -2.0f, 0.0f, 1},
    {"OneBigStep", 0.5f, 10.0f, 1},
    {"ZeroStepNeverEndsAPositiveDuration", 0.1f, 0.0f, -1},
    {"InfiniteDurationNeverEnds", kInf, 1.0f, -1},
    {"NaNDurationNeverEnds", kNaN, 1.0f, -1},
};

// The lambda turns each row's name into the test's suffix, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SleepAction, TimedCountdown, ::testing::ValuesIn(kCountdownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before start the remaining time already equals the duration. 1.0 - 0.75 is exactly 0.25 in
// float, so exact equality holds. A second start puts the full second back.
TEST(TimedAction, StartResetsTheTimeLeft) {
    SleepAction sleep(1.0f);
    EXPECT_EQ(sleep.getRemaining(), 1.0f);
    sleep.start();
    sleep.update(0.75f);
    EXPECT_EQ(sleep.getRemaining(), 0.25f);
    sleep.start();
    EXPECT_EQ(sleep.getRemaining(), 1.0f);
    EXPECT_TRUE(sleep.isActive());
    sleep.stop();
    EXPECT_FALSE(sleep.isActive());
}

// Only the recursive flag is set beforehand, yet the show action clears both flags on its first
// zero-length update.
TEST(HideAction, ShowingClearsBothFlagsInTheFirstUpdate) {
    Scene scene;
    auto* actor = scene.spawn();
    actor->setHiddenRecursive(true);
    HideAction show(0, false);
    show.setActor(actor);
    show.start();
    show.update(0.0f);
    EXPECT_FALSE(actor->isHidden());
    EXPECT_FALSE(actor->isHiddenRecursive());
}

// Two 0.5 updates reach the 1-second duration exactly. Hiding sets only the plain flag and leaves
// the recursive one false.
TEST(HideAction, HidesOnlyWhenItsTimeIsUp) {
    Scene scene;
    auto* actor = scene.spawn();
    HideAction hide(1, true);
    hide.setActor(actor);
    hide.start();
    hide.update(0.5f);
    EXPECT_FALSE(actor->isHidden());
    hide.update(0.5f);
    EXPECT_TRUE(actor->isHidden());
    EXPECT_FALSE(actor->isHiddenRecursive());
}

// No setActor call is made; the action still reaches done on its zero-length update.
TEST(HideAction, WithoutAnActorFinishesAndTouchesNothing) {
    HideAction hide(0, true);
    hide.start();
    hide.update(0.0f);
    EXPECT_TRUE(hide.isDone());
}

// The probe sits behind the destroy action in the list. It logs nothing on the first tick, then
// starts and updates in the same tick that destroys the actor and its child.
TEST(DestroyAction, DestroysOnceAndTheRestOfTheListRunsInTheSameUpdate) {
    std::vector<std::string> log;
    Scene scene;
    test::RecordingScriptCaller scripts;
    auto* actor = scene.spawn();
    actor->lua = scripts.makeTable("t");
    auto* child = scene.spawn(actor);
    actor->addAction(new DestroyAction(0.5f));
    actor->addAction(new ProbeAction("after", 0, &log));
    // Drops whatever calls the setup recorded, so the expected list holds only what the two ticks
    // call.
    scripts.calls.clear();
    actor->tick(0.25f);
    EXPECT_FALSE(actor->isDestroyed());
    actor->tick(0.25f);
    EXPECT_TRUE(actor->isDestroyed());
    EXPECT_TRUE(child->isDestroyed());
    EXPECT_EQ(log, (std::vector<std::string>{"after:start", "after:update"}));
    // The hook ran once; the actor's own "tick" hook is skipped once destroyed.
    EXPECT_EQ(scripts.calls,
              (std::vector<std::string>{"t:tick(object,0.25)", "t:destroy(object)"}));
}

// A zero-duration destroy inside one scene frame both destroys the actor and removes it. The weak
// reference then reads null and the root owns nothing.
TEST(DestroyAction, DestroyedActorIsPurgedAtTheEndOfTheFrame) {
    Scene scene;
    auto* actor = scene.spawn();
    engine::WeakRef<engine::ActorBase> ref(actor);
    actor->addAction(new DestroyAction(0));
    scene.frame(0.1f);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(scene.root.getNumOwned(), 0);
}

// With no actor set, one 0.5 update of a 0.5 duration only brings the action to done.
TEST(DestroyAction, WithoutAnActorOnlyCountsDown) {
    DestroyAction destroy(0.5f);
    destroy.start();
    destroy.update(0.5f);
    EXPECT_TRUE(destroy.isDone());
}

} // namespace
