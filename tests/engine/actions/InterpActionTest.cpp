// The interpolated actions on their actors' properties: each class moves
// its own property to its end value, steps add up with other actions and
// scripts, start values are taken at start, and odd durations, curve types
// and time factors never write NaN.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/AlphaAction.h"
#include "engine/actions/AlphaOffsetAction.h"
#include "engine/actions/ColorAction.h"
#include "engine/actions/ColorOffsetAction.h"
#include "engine/actions/DeltaTimeAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/MoveOffsetAction.h"
#include "engine/actions/RotateAction.h"
#include "engine/actions/RotateOffsetAction.h"
#include "engine/actions/ScaleAction.h"
#include "engine/actions/ScaleOffsetAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SplitAction.h"
#include "engine/actions/ZoomFactorAction.h"
#include "engine/actions/ZoomFactorOffsetAction.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"

namespace {

using namespace engine::actions;
using actions_test::HookAction;
using actions_test::Scene;
using engine::ActorBase;
using V3 = Vector3<float>;
using Col = Color<float>;

// Tests the interpolated actions by attaching them to actors spawned in the support Scene and
// reading the driven property after each update. The trace helper puts an action into the actor's
// action list and ticks the actor directly with a fixed step. After each tick it takes a snapshot
// of the property through a reader, so values[i] is the state after i + 1 updates. Other tests
// advance the tree with scene.frame instead, and the time-factor tests show that this changes
// which step an action counts. Expected numbers are mostly binary fractions, so most checks
// compare exactly.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Rotation cases compare against multiples of this single-precision pi with a tolerance, since the
// actions take degrees and the read-back rotation is in radians, as the 90 degree to pi / 2 case
// shows.
const float kPi = 3.1415927f;

// Flattens a vector as x, y, z so expected values can be written as brace lists and compared with
// EXPECT_EQ.
std::vector<float> v(const V3& a) {
    return {a.x, a.y, a.z};
}
// Colours flatten as r, g, b, a, the order every colour expectation below uses.
std::vector<float> v(const Col& c) {
    return {c.r, c.g, c.b, c.a};
}

// Runs `action` on `actor` (through its action list) and returns the
// property after each update of `dt`.
std::vector<std::vector<float>> trace(ActorBase* actor, Action* action, float dt, int updates,
                                      const std::function<std::vector<float>()>& read) {
    std::vector<std::vector<float>> values;
    actor->addAction(action);
    for (int i = 0; i < updates; ++i) {
        // A direct tick: dt is taken as the actor's own step rather than a frame step that the
        // tree would scale, which matters only for the time-factor action.
        actor->tick(dt);
        // The read comes after the tick, so an updates count of 0 returns an empty list.
        values.push_back(read());
    }
    return values;
}

// ---------------------------------------------------------------------------
// Each class on its property: Lerp over 1 s, two steps of 0.5 s.

struct PropertyCase {
    // Also used as the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Called once per test run, so every run gets a new action.
    std::function<Action*()> make;
    // Spawns and prepares the actor whose property is read; the zoom cases need it to be an
    // orthographic camera.
    std::function<ActorBase*(Scene&)> setUp;
    std::function<std::vector<float>(ActorBase*)> read;
    // Expected after the first 0.5 s update, at t = 0.5; the next field is expected after the
    // second, at t = 1.
    std::vector<float> half;
    std::vector<float> end;
    float tolerance; // 0: exact
};

class InterpProperty : public ::testing::TestWithParam<PropertyCase> {};

// With Lerp and a 1 s duration each 0.5 s update advances t by a half, so every case's start value
// follows from its numbers as start = 2 * half - end.
TEST_P(InterpProperty, MovesHalfWayThenToTheEnd) {
    const PropertyCase& c = GetParam();
    Scene scene;
    ActorBase* actor = c.setUp(scene);
    const auto values = trace(actor, c.make(), 0.5f, 2, [&] { return c.read(actor); });
    for (int step = 0; step < 2; ++step) {
        const std::vector<float>& want = step == 0 ? c.half : c.end;
        // ASSERT stops the run when the reader returns the wrong number of components, so the loop
        // below never indexes past either vector.
        ASSERT_EQ(values[step].size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // A tolerance of exactly 0 selects exact comparison; only the rotation cases set one.
            if (c.tolerance == 0)
                EXPECT_EQ(values[step][i], want[i]) << "step " << step << " component " << i;
            else
                EXPECT_NEAR(values[step][i], want[i], c.tolerance)
                    << "step " << step << " component " << i;
        }
    }
}

// The expectations assume spawn's defaults of scale 1 and rotation 0: Scale to 3 is 2 at half way,
// so the start was 2 * 2 - 3 = 1.
ActorBase* plainActor(Scene& s) {
    ActorBase* a = s.spawn();
    a->location = V3(1, 1, 1);
    a->color = Col(0.25f, 0.5f, 0.75f, 1.0f);
    return a;
}
// The zoom expectations imply a starting zoom_factor of 1: ZoomFactor to 3 is 2 at half way, and
// an offset of 1 gives 1.5 then 2.
ActorBase* orthoCamera(Scene& s) {
    return s.spawn<engine::OrthographicCamera>();
}

// Offsets add to the start value: MoveOffset (4, -2, 0) from (1, 1, 1) ends at (5, -1, 1) and is
// (3, 0, 1) half way, and ColorOffset (0.5, -0.5, 0, -0.5) from (0.25, 0.5, 0.75, 1) ends at
// (0.75, 0, 0.75, 0.5). Rotate takes degrees, so 90 ends at pi / 2 and a 360 offset at 2 pi.
const PropertyCase kPropertyCases[] = {
    {"Scale",
     [] { return new ScaleAction(1, InterpAction::Lerp, V3(3, 3, 3)); },
     plainActor,
     [](ActorBase* a) { return v(a->scale); },
     {2, 2, 2},
     {3, 3, 3},
     0},
    {"ScaleOffset",
     [] { return new ScaleOffsetAction(1, InterpAction::Lerp, V3(2, 0, -1)); },
     plainActor,
     [](ActorBase* a) { return v(a->scale); },
     {2, 1, 0.5f},
     {3, 1, 0},
     0},
    {"Move",
     [] { return new MoveAction(1, InterpAction::Lerp, V3(9, -1, 1)); },
     plainActor,
     [](ActorBase* a) { return v(a->location); },
     {5, 0, 1},
     {9, -1, 1},
     0},
    {"MoveOffset",
     [] { return new MoveOffsetAction(1, InterpAction::Lerp, V3(4, -2, 0)); },
     plainActor,
     [](ActorBase* a) { return v(a->location); },
     {3, 0, 1},
     {5, -1, 1},
     0},
    {"RotateInDegrees",
     [] { return new RotateAction(1, InterpAction::Lerp, V3(0, 0, 90)); },
     plainActor,
     [](ActorBase* a) { return v(a->rotation); },
     {0, 0, kPi / 4},
     {0, 0, kPi / 2},
     1e-6f},
    {"RotateOffsetByAFullTurnEndsAtTwoPi",
     [] { return new RotateOffsetAction(1, InterpAction::Lerp, V3(0, 0, 360)); },
     plainActor,
     [](ActorBase* a) { return v(a->rotation); },
     {0, 0, kPi},
     {0, 0, 2 * kPi},
     1e-5f},
    {"Color",
     [] { return new ColorAction(1, InterpAction::Lerp, Col(0.75f, 0.5f, 0.25f, 0)); },
     plainActor,
     [](ActorBase* a) { return v(a->color); },
     {0.5f, 0.5f, 0.5f, 0.5f},
     {0.75f, 0.5f, 0.25f, 0},
     0},
    {"ColorOffset",
     [] {
         // The colour offset has its own type, here with negative deltas for green and alpha.
         return new ColorOffsetAction(1, InterpAction::Lerp,
                                      ColorOffset<float>(0.5f, -0.5f, 0, -0.5f));
     },
     plainActor,
     [](ActorBase* a) { return v(a->color); },
     {0.5f, 0.25f, 0.75f, 0.75f},
     {0.75f, 0, 0.75f, 0.5f},
     0},
    {"AlphaLeavesTheOtherChannels",
     [] { return new AlphaAction(1, InterpAction::Lerp, 0); },
     plainActor,
     [](ActorBase* a) { return v(a->color); },
     {0.25f, 0.5f, 0.75f, 0.5f},
     {0.25f, 0.5f, 0.75f, 0},
     0},
    {"AlphaOffset",
     [] { return new AlphaOffsetAction(1, InterpAction::Lerp, -0.5f); },
     plainActor,
     [](ActorBase* a) { return v(a->color); },
     {0.25f, 0.5f, 0.75f, 0.75f},
     {0.25f, 0.5f, 0.75f, 0.5f},
     0},
    {"ZoomFactorOnAnOrthographicCamera",
     [] { return new ZoomFactorAction(1, InterpAction::Lerp, 3); },
     orthoCamera,
     [](ActorBase* a) {
         // The static_cast is valid only because these cases set up through orthoCamera.
         return std::vector<float>{static_cast<engine::OrthographicCamera*>(a)->zoom_factor};
     },
     {2},
     {3},
     0},
    {"ZoomFactorOffsetOnAnOrthographicCamera",
     [] { return new ZoomFactorOffsetAction(1, InterpAction::Lerp, 1); },
     orthoCamera,
     [](ActorBase* a) {
         return std::vector<float>{static_cast<engine::OrthographicCamera*>(a)->zoom_factor};
     },
     {1.5f},
     {2},
     0},
};

// Uses each case's name as the test name instead of its index.
INSTANTIATE_TEST_SUITE_P(Classes, InterpProperty, ::testing::ValuesIn(kPropertyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Curves over a whole run: an alpha fade from 1 to 0 in four steps.

TEST(InterpAction, AlphaFadeFollowsEachCurveExactly) {
    // Alpha starts at 1 and falls as 1 - f(t) for t = 0.25, 0.5, 0.75 and 1. For example, Smooth
    // at 0.25 gives 1 - 0.15625 = 0.84375 and Fall gives 1 - 0.4375 = 0.5625, the same values the
    // curve test lists for a fall from 1 to 0.
    const struct {
        int32_t type;
        std::vector<float> alphas;
    } cases[] = {
        {InterpAction::Lerp, {0.75f, 0.5f, 0.25f, 0}},
        {InterpAction::Smooth, {0.84375f, 0.5f, 0.15625f, 0}},
        {InterpAction::Ramp, {0.9375f, 0.75f, 0.4375f, 0}},
        {InterpAction::Fall, {0.5625f, 0.25f, 0.0625f, 0}},
    };
    for (const auto& c : cases) {
        // A fresh scene per curve keeps the previous case's actor and finished action out of this
        // run.
        Scene scene;
        ActorBase* actor = scene.spawn();
        // Duration 1 with steps of 0.25 reaches t = 1 on exactly the fourth update.
        auto* fade = new AlphaAction(1, c.type, 0);
        std::vector<float> alphas;
        for (const auto& value :
             trace(actor, fade, 0.25f, 4, [&] { return std::vector<float>{actor->color.a}; }))
            alphas.push_back(value[0]);
        // Exact vector comparison works because every expected alpha is a multiple of 1/32.
        EXPECT_EQ(alphas, c.alphas) << "type " << c.type;
        // After the fourth update the action is done and its progress is exactly 1, not merely
        // close to it.
        EXPECT_TRUE(fade->isDone());
        EXPECT_EQ(fade->getT(), 1.0f);
    }
}

// Every component of a vector and of a colour follows the action's curve
// (values chosen so that every step is exact), and an unknown type gives
// the end value from the first step.
TEST(InterpAction, EveryComponentFollowsTheCurve) {
    // Powers of two and simple fractions keep curve(type, 0, end, t) exact for every component, so
    // the results can be compared with EXPECT_EQ.
    const V3 to(4, -8, 16);
    const Color<float> paint(0.5f, 0.25f, 1, 0.75f);
    // 7 is none of the four named types; the curve test shows that unknown types yield the end
    // value, so for this type every step expects the end.
    const int32_t types[] = {InterpAction::Lerp, InterpAction::Smooth, InterpAction::Ramp,
                             InterpAction::Fall, 7};
    for (const int32_t type : types) {
        Scene scene;
        ActorBase* actor = scene.spawn();
        // The colour is zeroed so that, like the spawned location, every component starts at 0,
        // which the expected values assume.
        actor->color = Color<float>(0, 0, 0, 0);
        // Both children run on the same actor in each tick, so one trace covers location and
        // colour together.
        auto* split = new SplitAction();
        split->addAction(new MoveAction(1, type, to));
        split->addAction(new ColorAction(1, type, paint));
        const auto values = trace(actor, split, 0.25f, 4, [&] {
            return std::vector<float>{actor->location.x, actor->location.y, actor->location.z,
                                      actor->color.r,    actor->color.g,    actor->color.b,
                                      actor->color.a};
        });
        for (int step = 0; step < 4; ++step) {
            const float t = 0.25f * static_cast<float>(step + 1);
            const float ends[] = {to.x, to.y, to.z, paint.r, paint.g, paint.b, paint.a};
            std::vector<float> expected;
            for (const float end : ends)
                expected.push_back(InterpAction::curve(type, 0, end, t));
            EXPECT_EQ(values[static_cast<size_t>(step)], expected) << "type " << type << " t " << t;
        }
    }
}

// Durations of 0 or below and types outside the named ones must reach the end on the first update,
// even when that update has a step of 0.
TEST(InterpAction, ZeroDurationOrUnknownTypeJumpsToTheEndInTheFirstUpdate) {
    const struct {
        float duration;
        int32_t type;
        float dt;
    } cases[] = {{0, InterpAction::Lerp, 0.0f},
                 {0, InterpAction::Smooth, 0.25f},
                 {-1, InterpAction::Fall, 0.0f},
                 {1, 7, 0.25f},
                 {1, -3, 0.0f}};
    for (const auto& c : cases) {
        Scene scene;
        ActorBase* actor = scene.spawn();
        actor->addAction(new MoveAction(c.duration, c.type, V3(8, 0, 0)));
        // Only one tick; with a dt of 0 the end value cannot come from elapsed time.
        actor->tick(c.dt);
        EXPECT_EQ(actor->location, V3(8, 0, 0)) << c.duration << " " << c.type;
    }
}

// After 2.5 s of updates against an infinite or NaN duration, progress stays at 0, the action is
// not done and the location is untouched.
TEST(InterpAction, InfiniteOrNaNDurationHoldsTheStartValueAndNeverWritesNaN) {
    for (float duration : {kInf, kNaN}) {
        Scene scene;
        ActorBase* actor = scene.spawn();
        actor->location = V3(1, 2, 3);
        auto* move = new MoveAction(duration, InterpAction::Smooth, V3(9, 9, 9));
        actor->addAction(move);
        for (int i = 0; i < 5; ++i)
            actor->tick(0.5f);
        // Equality also fails on any NaN component, so this check covers the rule that no NaN is
        // written.
        EXPECT_EQ(actor->location, V3(1, 2, 3)) << duration;
        // Progress is exactly 0 for both durations, so the action holds its start rather than
        // jumping.
        EXPECT_EQ(move->getT(), 0.0f);
        EXPECT_FALSE(move->isDone());
    }
}

// Started and updated by hand with no actor set, the countdown still runs: half a second gives t =
// 0.5 and a second half ends it.
TEST(InterpAction, WithoutAnActorCountsDownAndTouchesNothing) {
    MoveOffsetAction move(1, InterpAction::Lerp, V3(1, 0, 0));
    move.start();
    move.update(0.5f);
    EXPECT_EQ(move.getT(), 0.5f);
    move.update(0.5f);
    EXPECT_TRUE(move.isDone());
    EXPECT_EQ(move.getTo(), V3(0, 0, 0)); // no start value was ever taken
}

// ---------------------------------------------------------------------------
// Steps add up.

TEST(InterpAdditive, TwoMoveOffsetsOnOneActorAddUp) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    auto* split = new SplitAction();
    split->addAction(new MoveOffsetAction(1, InterpAction::Lerp, V3(4, 0, 0)));
    // 0.25 s of a 0.5 s Smooth is t = 0.5, where Smooth gives a half, so this action adds (1, 3,
    // 0) in the first update and (2, 6, 0) by the second. The Lerp adds 1 on x each update, so x
    // is 4 + 2 = 6 after the fourth.
    split->addAction(new MoveOffsetAction(0.5f, InterpAction::Smooth, V3(2, 6, 0)));
    const auto values = trace(actor, split, 0.25f, 4, [&] { return v(actor->location); });
    EXPECT_EQ(values[0], (std::vector<float>{2, 3, 0})); // 1 + 1 and 0 + 3
    EXPECT_EQ(values[1], (std::vector<float>{4, 6, 0})); // 2 + 2 and 0 + 6 (done)
    EXPECT_EQ(values[3], (std::vector<float>{6, 6, 0}));
}

// Both actions write location; the end value (10, 4, 0) shows that each adds its own step rather
// than overwriting the other's.
TEST(InterpAdditive, MoveAndMoveOffsetSideBySideAddTheirPaths) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    auto* split = new SplitAction();
    split->addAction(new MoveAction(1, InterpAction::Lerp, V3(10, 0, 0)));
    split->addAction(new MoveOffsetAction(1, InterpAction::Lerp, V3(0, 4, 0)));
    const auto values = trace(actor, split, 0.5f, 2, [&] { return v(actor->location); });
    EXPECT_EQ(values[1], (std::vector<float>{10, 4, 0}));
}

// The Move adds only its own step, so the 5 added to y half way through stays and x still reaches
// 10.
TEST(InterpAdditive, AChangeMadeInBetweenSurvives) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    actor->addAction(new MoveAction(1, InterpAction::Lerp, V3(10, 0, 0)));
    actor->tick(0.5f);
    actor->location.y += 5; // a script moves the actor meanwhile
    actor->tick(0.5f);
    EXPECT_EQ(actor->location, V3(10, 5, 0));
}

// From the spawned alpha of 1, two offsets of -0.5 end at 0 and two of -1 end at -1, below the
// unit range, so offset steps are not clamped.
TEST(InterpAdditive, AlphaOffsetsAddUpUnclamped) {
    for (const auto& c : {std::pair<float, float>{-0.5f, 0.0f}, {-1.0f, -1.0f}}) {
        Scene scene;
        ActorBase* actor = scene.spawn();
        auto* split = new SplitAction();
        split->addAction(new AlphaOffsetAction(1, InterpAction::Lerp, c.first));
        split->addAction(new AlphaOffsetAction(1, InterpAction::Lerp, c.first));
        // The reader returns nothing; only the final alpha is checked.
        trace(actor, split, 0.5f, 2, [] { return std::vector<float>{}; });
        EXPECT_EQ(actor->color.a, c.second);
    }
}

// Lerp from 0 to 2 would give 0.5, 1, 1.5 and 2; each value above 1 is written as 1.
TEST(InterpAdditive, ColorCurveValuesAreClampedToTheUnitRange) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    actor->color = Col(0, 0, 0, 1);
    const auto values = trace(actor, new ColorAction(1, InterpAction::Lerp, Col(2, 0, 0, 1)), 0.25f,
                              4, [&] { return std::vector<float>{actor->color.r}; });
    EXPECT_EQ(values, (std::vector<std::vector<float>>{{0.5f}, {1}, {1}, {1}}));
}

// The end value 0.75 + 0.5 = 1.25 is clamped to 1, so half way is 0.75 + 0.5 * (1 - 0.75) = 0.875.
TEST(InterpAdditive, ColorOffsetEndValueIsClamped) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    actor->color = Col(0.75f, 0, 0, 1);
    auto* fade = new ColorOffsetAction(1, InterpAction::Lerp, ColorOffset<float>(0.5f, 0, 0, 0));
    const auto values =
        trace(actor, fade, 0.5f, 2, [&] { return std::vector<float>{actor->color.r}; });
    EXPECT_EQ(fade->getTo().r, 1.0f);
    EXPECT_EQ(values, (std::vector<std::vector<float>>{{0.875f}, {1}}));
}

// ---------------------------------------------------------------------------
// Start values.

TEST(InterpStart, EachActionOfASequenceStartsWhereThePreviousLeft) {
    // The Move ends at (10, 0, 0) after two updates; the MoveOffset then starts from that
    // location, so its (0, 5, 0) lands at (10, 5, 0).
    Scene scene;
    ActorBase* actor = scene.spawn();
    auto* seq = new SequenceAction();
    seq->addAction(new MoveAction(1, InterpAction::Lerp, V3(10, 0, 0)));
    seq->addAction(new MoveOffsetAction(1, InterpAction::Lerp, V3(0, 5, 0)));
    trace(actor, seq, 0.5f, 4, [] { return std::vector<float>{}; });
    EXPECT_EQ(actor->location, V3(10, 5, 0));
}

TEST(InterpStart, ALoopTakesNewStartValuesEachCycle) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    auto* loop = new LoopAction();
    loop->addAction(new MoveOffsetAction(1, InterpAction::Lerp, V3(1, 0, 0)));
    // Every cycle ends in one update and the next starts with the next one.
    trace(actor, loop, 1.0f, 3, [] { return std::vector<float>{}; });
    // Three cycles of +1 from the spawned x of 0 give 3.
    EXPECT_EQ(actor->location, V3(3, 0, 0));

    // A hook on a second actor moves it back to 2 at the end of each cycle, so the next cycle's
    // Move has to start from 2 rather than from the first cycle's 0.
    ActorBase* other = scene.spawn();
    auto* back = new LoopAction();
    back->addAction(new MoveAction(1, InterpAction::Lerp, V3(10, 0, 0)));
    back->addAction(new HookAction(0, [other] { other->location = V3(2, 0, 0); }));
    other->addAction(back);
    other->tick(0.5f); // 0 -> 5
    other->tick(0.5f); // 5 -> 10, then moved back to 2; the cycle ends
    EXPECT_EQ(other->location, V3(2, 0, 0));
    other->tick(0.5f); // a new cycle from 2: half way is 6
    EXPECT_EQ(other->location, V3(6, 0, 0));
}

// ---------------------------------------------------------------------------
// Zoom and time factor.

TEST(InterpZoom, OnAnythingButAnOrthographicCameraChangesNothingAndEndsOnTime) {
    // On a plain actor and on a perspective camera, both zoom actions leave location and time
    // factor as they were, yet still count their 1 s: not done half way, done at the end.
    Scene scene;
    std::vector<ActorBase*> actors = {scene.spawn(), scene.spawn<engine::PerspectiveCamera>()};
    for (ActorBase* actor : actors) {
        // These snapshots are taken before the actions run, and the end checks compare against
        // them.
        const V3 location = actor->location;
        const float factor = actor->delta_time_factor;
        auto* zoom = new ZoomFactorAction(1, InterpAction::Lerp, 5);
        auto* offset = new ZoomFactorOffsetAction(1, InterpAction::Lerp, 5);
        auto* split = new SplitAction();
        split->addAction(zoom);
        split->addAction(offset);
        actor->addAction(split);
        actor->tick(0.5f);
        EXPECT_FALSE(split->isDone());
        actor->tick(0.5f);
        EXPECT_TRUE(split->isDone());
        EXPECT_EQ(actor->location, location);
        EXPECT_EQ(actor->delta_time_factor, factor);
    }
}

// The factor falls linearly from the spawned 1 to 0.5, by 0.125 per frame. The action counts each
// frame's full 0.25 s even though the actor's own step shrinks with its factor.
TEST(InterpDeltaTime, TakesItsDurationInTheOwnersTime) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    auto* slow = new DeltaTimeAction(1, InterpAction::Lerp, 0.5f);
    actor->addAction(slow);
    std::vector<float> factors;
    for (int i = 0; i < 4; ++i) {
        scene.frame(0.25f); // the actor ticks with 0.25 * its own factor
        factors.push_back(actor->delta_time_factor);
    }
    // These are 1 + t * (0.5 - 1) for t = 0.25, 0.5, 0.75 and 1.
    EXPECT_EQ(factors, (std::vector<float>{0.875f, 0.75f, 0.625f, 0.5f}));
    EXPECT_TRUE(slow->isDone());
}

// A fade-in of the actor's time from a standstill: the action counts the
// owner's step (the frame's step times the owner's own factor), so it runs
// although the actor's own step is 0, and the list goes on after it.
TEST(InterpDeltaTime, FadeInFromZeroCountsTheOwnersStepAndFreesTheList) {
    struct Case {
        float ownerFactor;
        std::vector<float> factors; // the actor's factor after each frame of 0.25
    };
    // With an owner factor of 0.5, each frame gives the owner a step of 0.125, so the 1 s fade
    // takes eight frames in steps of 0.125.
    const std::vector<Case> cases = {
        {1.0f, {0.25f, 0.5f, 0.75f, 1.0f}},
        {0.5f, {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerFactor);
        Scene scene;
        ActorBase* owner = scene.spawn();
        owner->delta_time_factor = c.ownerFactor;
        // Spawned under owner, so the owner's step is the frame step times the owner's factor.
        ActorBase* actor = scene.spawn(owner);
        // The actor's own step is 0 from the first frame, so the fade can advance only by counting
        // the owner's step.
        actor->delta_time_factor = 0;
        auto* fadeIn = new DeltaTimeAction(1, InterpAction::Lerp, 1);
        bool nextRan = false;
        actor->addAction(fadeIn);
        // nextRan being true at the end shows that the list reached the action after the fade-in.
        actor->addAction(new HookAction(10, [&] { nextRan = true; }));
        std::vector<float> factors;
        for (size_t i = 0; i < c.factors.size(); ++i) {
            scene.frame(0.25f);
            factors.push_back(actor->delta_time_factor);
        }
        EXPECT_EQ(factors, c.factors);
        EXPECT_TRUE(fadeIn->isDone());
        EXPECT_TRUE(nextRan);
    }
}

TEST(InterpDeltaTime, InfiniteFactorCountsTheOwnersTimeAndNeverWritesNaN) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    actor->delta_time_factor = kInf; // the actor's own step is infinite
    auto* action = new DeltaTimeAction(1, InterpAction::Lerp, 2);
    actor->addAction(action);
    for (int i = 0; i < 4; ++i) {
        scene.frame(0.25f);
        // Remaining falls through 0.75, 0.5, 0.25 and 0 over the four frames.
        EXPECT_EQ(action->getRemaining(), 0.75f - 0.25f * static_cast<float>(i));
        EXPECT_EQ(actor->delta_time_factor, kInf); // inf - inf is not written
    }
    EXPECT_TRUE(action->isDone());
}

// Ticked directly, outside the tree's walk, the action divides the actor's
// factor out of the actor's step; a factor of 0 leaves the step as it is.
TEST(InterpDeltaTime, ADirectTickDividesTheActorsFactorOut) {
    Scene scene;
    ActorBase* actor = scene.spawn();
    actor->delta_time_factor = 0.5f;
    auto* slow = new DeltaTimeAction(1, InterpAction::Lerp, 1);
    actor->addAction(slow);
    actor->tick(0.125f); // a quarter of the owner's second at factor 0.5
    // 0.125 divided by the factor 0.5 is 0.25 of the owner's second, so t = 0.25 and the factor
    // becomes 0.5 + 0.25 * (1 - 0.5) = 0.625.
    EXPECT_EQ(slow->getT(), 0.25f);
    EXPECT_EQ(actor->delta_time_factor, 0.625f);

    ActorBase* still = scene.spawn();
    still->delta_time_factor = 0;
    auto* fadeIn = new DeltaTimeAction(1, InterpAction::Lerp, 1);
    still->addAction(fadeIn);
    still->tick(0.5f);
    // With a factor of 0 nothing is divided out: the 0.5 step gives t = 0.5 and a factor of 0 +
    // 0.5 * 1 = 0.5.
    EXPECT_EQ(fadeIn->getT(), 0.5f);
    EXPECT_EQ(still->delta_time_factor, 0.5f);
}

// With no actor there is no factor to divide by, so 0.25 of the 1 s duration leaves 0.75.
TEST(InterpDeltaTime, WithoutAnActorCountsTheStepAsItIs) {
    DeltaTimeAction action(1, InterpAction::Lerp, 2);
    action.start();
    action.update(0.25f);
    EXPECT_EQ(action.getRemaining(), 0.75f);
}

} // namespace
