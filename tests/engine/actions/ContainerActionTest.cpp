// Containers: when each kind is done under exact time steps, what it does
// to its children (start, update, stop, delete), adoption and its refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/WeakRef.h"
#include "engine/actions/FiniteLoopAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/RotateOffsetAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/actions/SplitAction.h"

namespace {

using namespace engine::actions;
using actions_test::HookAction;
using actions_test::LogCapture;
using actions_test::ProbeAction;

// ---------------------------------------------------------------------------
// Completion under exact time steps.

struct CompletionCase {
    // Becomes the test's name through the generator at the instantiation, so each entry needs its
    // own name.
    const char* name;
    // Builds a fresh container for each run; the test puts it in a unique_ptr, so the container
    // and every child it adopted are deleted with it.
    std::function<ContainerAction*()> make;
    float dt;
    // The update after which the container is first done; 0: done right at
    // start; -1: still not done after `updates` updates.
    int doneAfter;
    // Upper bound on updates; a case with doneAfter -1 uses all of them.
    int updates;
};

// Constructs C from `args` (the cycle count for FiniteLoopAction) and adds the children in list
// order; the caller owns the result, either directly or by adding it to another container.
template <class C, class... Args>
C* containerOf(std::initializer_list<Action*> children, Args... args) {
    auto* c = new C(args...);
    for (Action* child : children)
        c->addAction(child);
    return c;
}

class ContainerCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(ContainerCompletion, IsFirstDoneAfterTheExpectedUpdate) {
    const CompletionCase& c = GetParam();
    std::unique_ptr<ContainerAction> container(c.make());
    container->start();
    // A container already done after start scores 0, so a doneAfter of 0 means no update was
    // needed.
    int doneAt = container->isDone() ? 0 : -1;
    // The `doneAt < 0` test stops at the first update that finishes, so later updates are never
    // checked.
    for (int i = 1; i <= c.updates && doneAt < 0; ++i) {
        container->update(c.dt);
        if (container->isDone()) doneAt = i;
    }
    EXPECT_EQ(doneAt, c.doneAfter);
}

const CompletionCase kCompletionCases[] = {
    {"SequenceGivesEachChildTheWholeStep",
     [] {
         // With dt 0.3: update 1 leaves 0.2 on the first sleep; update 2 ends it and starts the
         // second with the full 0.3, leaving 0.2; update 3 ends it. Passing on only the 0.1 left
         // over would take four updates.
         return containerOf<SequenceAction>({new SleepAction(0.5f), new SleepAction(0.5f)});
     },
     0.3f, 3, 10},
    {"SequenceOfZeroDurationsEndsInOnePausedUpdate",
     [] {
         // Even with dt 0, each zero-length sleep ends in the update that starts it, so the walk
         // passes through all three in one update.
         return containerOf<SequenceAction>(
             {new SleepAction(0), new SleepAction(0), new SleepAction(0)});
     },
     0.0f, 1, 10},
    {"SequenceOfNegativeDurationsEndsInOneUpdate",
     [] {
         // Negative durations behave like zero: both sleeps end in the first update.
         return containerOf<SequenceAction>({new SleepAction(-1), new SleepAction(-3)});
     },
     0.0f, 1, 10},
    {"EmptySequenceIsDoneAtStart", [] { return new SequenceAction(); }, 1.0f, 0, 10},
    {"EmptySplitIsDoneAtStart", [] { return new SplitAction(); }, 1.0f, 0, 10},
    {"EmptyLoopIsNeverDone", [] { return new LoopAction(); }, 1.0f, -1, 50},
    {"LoopOfFinishedChildrenIsNeverDone",
     [] { return containerOf<LoopAction>({new SleepAction(0)}); }, 1.0f, -1, 50},
    {"FiniteLoopEndsACycleInTheUpdateItsLastChildEnds",
     [] { return containerOf<FiniteLoopAction>({new SleepAction(1)}, 3); }, 1.0f, 3, 10},
    {"FiniteLoopRunsBothChildrenOnTheSameStep",
     [] {
         // Each 0.5 step ends the first sleep and the second one after it, so every update closes
         // a cycle and two cycles take two updates.
         return containerOf<FiniteLoopAction>({new SleepAction(0.5f), new SleepAction(0.5f)}, 2);
     },
     0.5f, 2, 10},
    {"FiniteLoopOfTwoSecondsPerCycle",
     [] { return containerOf<FiniteLoopAction>({new SleepAction(2)}, 2); }, 0.5f, 8, 20},
    {"FiniteLoopCountZeroIsDoneAtStart",
     [] { return containerOf<FiniteLoopAction>({new SleepAction(1)}, 0); }, 1.0f, 0, 10},
    {"FiniteLoopNegativeCountIsDoneAtStart",
     [] { return containerOf<FiniteLoopAction>({new SleepAction(1)}, -2); }, 1.0f, 0, 10},
    {"FiniteLoopLowestCountIsDoneAtStart",
     [] { return containerOf<FiniteLoopAction>({new SleepAction(1)}, INT32_MIN); }, 1.0f, 0, 10},
    {"EmptyFiniteLoopEndsOneCyclePerUpdate", [] { return new FiniteLoopAction(2); }, 1.0f, 2, 10},
    {"SplitIsDoneWithItsLongestChild",
     [] {
         // Children run side by side: after four steps of 0.5 the two-second sleep ends, and the
         // one-second sleep has long finished.
         return containerOf<SplitAction>({new SleepAction(1), new SleepAction(2)});
     },
     0.5f, 4, 10},
    // A timed action's time left starts at its duration, so unstarted
    // zero-duration children already count as done.
    {"SplitOfZeroDurationsIsDoneAtStart",
     [] {
         // Done right after start, with no update at all.
         return containerOf<SplitAction>({new SleepAction(0), new SleepAction(0)});
     },
     0.0f, 0, 10},
    {"PausedSequenceNeverEndsATimedChild",
     [] { return containerOf<SequenceAction>({new SleepAction(0.1f)}); }, 0.0f, -1, 50},
    {"LoopInsideASequenceBlocksIt",
     [] {
         // The zero sleep ends at once, but the loop after it is never done, so the sequence never
         // gets past it.
         return containerOf<SequenceAction>(
             {new SleepAction(0), containerOf<LoopAction>({new SleepAction(0)})});
     },
     1.0f, -1, 50},
    {"NestedContainersFinishTogetherWithinOneUpdate",
     [] {
         // A step of 1 ends both sleeps in the split, the single zero-length cycle of the finite
         // loop, and then the last sleep, all in update 1.
         return containerOf<SequenceAction>(
             {containerOf<SplitAction>({new SleepAction(1), new SleepAction(0)}),
              containerOf<FiniteLoopAction>({new SleepAction(0)}, 1), new SleepAction(1)});
     },
     1.0f, 1, 10},
    // Each child reports its end to the walk in the update that ended it, so
    // the walk goes on to the next child (and up through the containers) at once.
    {"InterpolationsAndContainersReportTheirEndInTheSameUpdate",
     [] {
         const Vector3<float> to(1, 2, 3);
         // With dt 0.5: update 1 leaves half of the move. Update 2 ends it, then the 0.5 rotation,
         // then in the split both the 0.5 sleep and the one cycle of the 0.25 move, so the whole
         // tree is done after update 2.
         return containerOf<SequenceAction>(
             {new MoveAction(1, InterpAction::Lerp, to),
              containerOf<SequenceAction>({new RotateOffsetAction(0.5f, InterpAction::Fall, to)}),
              containerOf<SplitAction>(
                  {containerOf<SequenceAction>({new SleepAction(0.5f)}),
                   containerOf<FiniteLoopAction>({new MoveAction(0.25f, 0, to)}, 1)})});
     },
     0.5f, 2, 10},
};

// The generator names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Containers, ContainerCompletion, ::testing::ValuesIn(kCompletionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What the walks do to their children.

TEST(SequenceAction, LeavesFinishedChildrenActiveUntilStopped) {
    std::vector<std::string> log;
    SequenceAction seq;
    seq.addAction(new ProbeAction("a", 0, &log));
    seq.addAction(new ProbeAction("b", 1, &log));
    seq.start();
    seq.update(0.5f);
    // The zero-length "a" ends and the walk starts "b" in the same update, yet "a" is never
    // stopped: it stays active and only the index moves on to 1.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "b:start", "b:update"}));
    EXPECT_TRUE(seq.getAction(0)->isActive());
    EXPECT_EQ(seq.getIndex(), 1u);
    log.clear();
    seq.stop();
    EXPECT_EQ(log, (std::vector<std::string>{"a:stop", "b:stop"}));
    EXPECT_FALSE(seq.isActive());
}

TEST(SequenceAction, ReachesChildrenAppendedDuringTheWalkInTheSameUpdate) {
    std::vector<std::string> log;
    SequenceAction seq;
    // The hook appends while the walk is running; its own zero duration ends it at once, so the
    // walk reaches "late" in this same update.
    seq.addAction(new HookAction(0, [&] { seq.addAction(new ProbeAction("late", 0, &log)); }));
    seq.start();
    seq.update(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"late:start", "late:update"}));
    EXPECT_TRUE(seq.isDone());
}

TEST(SequenceAction, StartDoesNotRestartChildrenThatAreStillActive) {
    std::vector<std::string> log;
    SequenceAction seq;
    seq.addAction(new ProbeAction("a", 1, &log));
    seq.start();
    seq.update(0.5f);
    seq.start();
    seq.update(0.5f);
    // The second start leaves the still-active "a" running, so there is no second "a:start", and
    // its two half steps add up to its one second.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "a:update"}));
    EXPECT_TRUE(seq.isDone());
}

TEST(LoopAction, StopsEveryChildAtTheEndOfACycleAndRestartsThemNextUpdate) {
    std::vector<std::string> log;
    LoopAction loop;
    loop.addAction(new ProbeAction("a", 0, &log));
    loop.addAction(new ProbeAction("b", 0, &log));
    loop.start();
    loop.update(0.0f);
    // Both zero-length children end within one update; the loop then stops them in order and
    // resets its index to 0, but it stays active.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "b:start", "b:update", "a:stop",
                                             "b:stop"}));
    EXPECT_TRUE(loop.isActive());
    EXPECT_EQ(loop.getIndex(), 0u);
    log.clear();
    loop.update(0.0f);
    EXPECT_EQ(log.front(), "a:start");
    EXPECT_FALSE(loop.isDone());
}

TEST(FiniteLoopAction, CountsCyclesDownAndRestartsThemOnlyOnStart) {
    FiniteLoopAction loop(2);
    loop.addAction(new SleepAction(1));
    EXPECT_EQ(loop.getLoopsLeft(), 2);
    loop.start();
    loop.update(1.0f);
    EXPECT_EQ(loop.getLoopsLeft(), 1);
    EXPECT_TRUE(loop.isActive());
    loop.update(1.0f);
    EXPECT_EQ(loop.getLoopsLeft(), 0);
    EXPECT_TRUE(loop.isDone());
    // Once the count reaches 0, further updates leave the count alone; only start() resets it to
    // the constructor's value.
    loop.update(1.0f); // done: the children are left alone
    EXPECT_EQ(loop.getLoopsLeft(), 0);
    loop.start();
    EXPECT_EQ(loop.getLoopsLeft(), 2);
    EXPECT_FALSE(loop.isDone());
}

TEST(FiniteLoopAction, ScriptCountsConvertWithoutUndefinedBehaviour) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float number;
        int32_t count;
    } cases[] = {{3.0f, 3},        {2.9f, 2},         {-2.5f, -2},        {std::nanf(""), 0},
                 {inf, INT32_MAX}, {-inf, INT32_MIN}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(FiniteLoopAction::countFromScript(c.number), c.count) << c.number;
}

TEST(SplitAction, UpdatesUnfinishedChildrenOnlyAndVisitsLateChildrenNextUpdate) {
    std::vector<std::string> log;
    SplitAction split;
    split.addAction(new ProbeAction("short", 1, &log));
    split.addAction(new ProbeAction("long", 2, &log));
    // The size check limits the hook to adding one "late" child, even if it runs again.
    split.addAction(new HookAction(0, [&] {
        if (split.getNumActions() == 3) split.addAction(new ProbeAction("late", 0, &log));
    }));
    split.start();
    split.update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"short:start", "short:update", "long:start",
                                             "long:update"}));
    log.clear();
    // In update 2 "short" reaches its one second; "late", added during update 1, is started only
    // now. In updates 3 and 4 only "long" is left unfinished, and it reaches two seconds at the
    // end of update 4.
    split.update(0.5f); // "short" finishes; "late" is visited for the first time
    split.update(0.5f);
    split.update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"short:update", "long:update", "late:start",
                                             "late:update", "long:update", "long:update"}));
    EXPECT_TRUE(split.isDone());
}

// ---------------------------------------------------------------------------
// Actor, clear, delete.

TEST(ContainerAction, PassesItsActorOnlyToTheChildrenItHoldsThen) {
    actions_test::Scene scene;
    auto* actor = scene.spawn();
    SequenceAction outer;
    auto* inner = new SplitAction();
    auto* first = new SleepAction(1);
    inner->addAction(first);
    outer.addAction(inner);
    // setActor reaches down through `inner` to `first`, but only to the children held at that
    // moment; `late`, added afterwards, keeps a null actor.
    outer.setActor(actor);
    auto* late = new SleepAction(1);
    outer.addAction(late);
    EXPECT_EQ(outer.getActor(), actor);
    EXPECT_EQ(inner->getActor(), actor);
    EXPECT_EQ(first->getActor(), actor);
    EXPECT_EQ(late->getActor(), nullptr);
}

TEST(ContainerAction, ClearDeletesChildrenInOrderThenStopsAndKeepsTheIndex) {
    std::vector<std::string> log;
    SequenceAction seq;
    seq.addAction(new ProbeAction("a", 0, &log));
    seq.addAction(new ProbeAction("b", 5, &log));
    seq.start();
    seq.update(1.0f);
    log.clear();
    seq.clearActions();
    // Only the probes log: "b" was still running and is deleted too, without being stopped first.
    EXPECT_EQ(log, (std::vector<std::string>{"a:deleted", "b:deleted"}));
    EXPECT_EQ(seq.getNumActions(), 0);
    EXPECT_FALSE(seq.isActive());
    // The clear keeps the index at 1; the next start resets it to 0, and an empty sequence is then
    // done at once.
    EXPECT_EQ(seq.getIndex(), 1u);
    seq.start();
    EXPECT_EQ(seq.getIndex(), 0u);
    EXPECT_TRUE(seq.isDone());
}

TEST(ContainerAction, DeletesItsWholeSubtreeWithIt) {
    std::vector<std::string> log;
    {
        SequenceAction seq;
        auto* split = new SplitAction();
        split->addAction(new ProbeAction("inner", 1, &log));
        seq.addAction(new ProbeAction("first", 1, &log));
        seq.addAction(split);
    }
    // The sequence deletes its children in order, and the split, deleted second, takes its own
    // child with it.
    EXPECT_EQ(log, (std::vector<std::string>{"first:deleted", "inner:deleted"}));
}

TEST(ContainerAction, CountsFinishedChildrenUntilCleared) {
    SequenceAction seq;
    seq.addAction(new SleepAction(0));
    seq.addAction(new SleepAction(0));
    seq.start();
    seq.update(0.0f);
    EXPECT_TRUE(seq.isDone());
    EXPECT_EQ(seq.getNumActions(), 2);
    // Finished children stay in the list; indexes outside 0..count-1, negative ones included, give
    // null.
    EXPECT_EQ(seq.getAction(2), nullptr);
    EXPECT_EQ(seq.getAction(-1), nullptr);
}

// ---------------------------------------------------------------------------
// Adoption.

TEST(ContainerAction, AddingTheSameActionTwiceKeepsOneEntry) {
    SequenceAction seq;
    auto* sleep = new SleepAction(1);
    EXPECT_TRUE(seq.addAction(sleep));
    // A second add of the same child reports success but adds no second entry.
    EXPECT_TRUE(seq.addAction(sleep));
    EXPECT_EQ(seq.getNumActions(), 1);
    EXPECT_EQ(sleep->getOwner(), &seq);
}

TEST(ContainerAction, IgnoresNullSilently) {
    LogCapture log;
    SequenceAction seq;
    EXPECT_FALSE(seq.addAction(nullptr));
    EXPECT_FALSE(seq.canAdopt(nullptr));
    EXPECT_EQ(seq.getNumActions(), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ContainerAction, RefusesASecondOwner) {
    LogCapture log;
    std::vector<std::string> events;
    auto first = std::make_unique<SequenceAction>();
    SplitAction second;
    auto* probe = new ProbeAction("p", 1, &events);
    ASSERT_TRUE(first->addAction(probe));
    EXPECT_FALSE(second.canAdopt(probe));
    EXPECT_FALSE(second.addAction(probe));
    EXPECT_EQ(second.getNumActions(), 0);
    // The refusal leaves the first owner in place, so the probe is deleted once, when `first`
    // goes.
    EXPECT_EQ(probe->getOwner(), first.get());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("already has an owner"), std::string::npos);
    first.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"p:deleted"})); // deleted once
}

TEST(ContainerAction, RefusesAnActionAnotherActorsListOwns) {
    actions_test::Scene scene;
    LogCapture log;
    auto* a = scene.spawn();
    auto* b = scene.spawn();
    auto* sleep = new SleepAction(1);
    a->addAction(sleep);
    SequenceAction other;
    EXPECT_FALSE(other.addAction(sleep));
    EXPECT_FALSE(log.lines.empty());
    // The sleep stays owned by `a`'s list and is deleted with the scene; `b` is checked to be sure
    // nothing landed on it.
    EXPECT_FALSE(b->hasActions());
}

TEST(ContainerAction, RefusesItselfAndItsOwners) {
    LogCapture log;
    SequenceAction top;
    auto* middle = new LoopAction();
    auto* bottom = new SplitAction();
    top.addAction(middle);
    middle->addAction(bottom);
    EXPECT_FALSE(top.addAction(&top));
    EXPECT_FALSE(bottom->addAction(bottom));
    EXPECT_FALSE(bottom->addAction(&top));
    EXPECT_EQ(top.getNumActions(), 1);
    EXPECT_EQ(bottom->getNumActions(), 0);
    // One log line per refusal; since no cycle was ever formed, the update below ends normally.
    EXPECT_EQ(log.lines.size(), 3u);
    top.start();
    top.update(1.0f); // no endless recursion
}

TEST(ContainerAction, RefusesNestingBeyondTheLimit) {
    LogCapture log;
    // A chain of exactly kMaxNesting containers is accepted...
    auto* outer = new SequenceAction();
    ContainerAction* innermost = outer;
    // Starts at 1 because `outer` already counts as a level: with a limit of 4, three containers
    // go below it.
    for (int i = 1; i < ContainerAction::kMaxNesting; ++i) {
        auto* next = new SequenceAction();
        ASSERT_TRUE(innermost->addAction(next)) << i;
        innermost = next;
    }
    EXPECT_TRUE(innermost->addAction(new SleepAction(0)));
    // ...one more level is not, whether added at the bottom or on top.
    auto* extra = new SequenceAction();
    EXPECT_FALSE(innermost->addAction(extra));
    SequenceAction top;
    EXPECT_FALSE(top.addAction(outer));
    EXPECT_EQ(log.lines.size(), 2u);
    // Neither refused container was adopted, so the test deletes `extra` and, at the end, `outer`
    // itself.
    delete extra;
    outer->start();
    for (int i = 0; i < 3; ++i)
        outer->update(0.0f);
    EXPECT_TRUE(outer->isDone());
    delete outer;
}

TEST(ContainerAction, JoiningTwoDeepChainsCountsBothDepths) {
    // A chain of `levels` containers; returns its top and its innermost one.
    auto makeChain = [](int levels, ContainerAction** innermost) {
        auto* top = new SequenceAction();
        ContainerAction* c = top;
        for (int i = 1; i < levels; ++i) {
            auto* next = new SplitAction();
            c->addAction(next);
            c = next;
        }
        *innermost = c;
        return top;
    };
    LogCapture log;
    // With a limit of 8, half is 4: a chain of 4 under a chain of 4 makes 8 and is accepted, while
    // a chain of 5 makes 9 and is refused.
    const int half = ContainerAction::kMaxNesting / 2;
    ContainerAction* bottomOfA = nullptr;
    ContainerAction* unused = nullptr;
    std::unique_ptr<SequenceAction> a(makeChain(half, &bottomOfA));
    // Refused, so it stays without an owner and its unique_ptr deletes it; the chain that is
    // accepted below goes with `a`.
    std::unique_ptr<SequenceAction> tooDeep(makeChain(half + 1, &unused));
    EXPECT_FALSE(bottomOfA->addAction(tooDeep.get()));
    EXPECT_TRUE(bottomOfA->addAction(makeChain(half, &unused)));
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
