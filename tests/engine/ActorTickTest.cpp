// Ticking actor trees: time scales down the tree, what is skipped, what
// scripts may do in the middle of a walk, texture animation and the actor's
// own action list.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/DebugLog.h"
#include "engine/RootActor.h"
#include "engine/actions/DestroyAction.h"
#include "engine/actions/LuaMemberAction.h"
#include "engine/actions/SleepAction.h"
#include "support/RecordingScriptCaller.h"

namespace {

using engine::ActorBase;
using engine::actions::Action;
using engine::actions::DestroyAction;
using engine::actions::LuaMemberAction;
using engine::actions::SleepAction;

using TickLog = std::vector<std::pair<std::string, float>>;

// An actor that records every tick it receives and can run a callback in it.
class TickingActor : public ActorBase {
public:
    // The log is not owned: it is the fixture's ticks vector, which outlives every actor spawned
    // in a test.
    TickingActor(std::string name, TickLog* log) : m_name(std::move(name)), m_log(log) {}
    // The step is logged before onTick and before ActorBase::tick, so the log order is the order
    // in which the walk reaches actors. The callback also runs before the base class's own work.
    void tick(float dt) override {
        m_log->emplace_back(m_name, dt);
        if (onTick) onTick();
        ActorBase::tick(dt);
    }
    // Empty unless a test sets it; it lets a test change the tree in the middle of a walk.
    std::function<void()> onTick;

private:
    std::string m_name;
    TickLog* m_log;
};

// A texture that sums the time it was advanced by.
class CountingTexture : public engine::ActorTexture {
public:
    // calls counts the advances and advanced sums their steps; the tests compare both exactly.
    void advance(float dt) override {
        advanced += dt;
        ++calls;
    }
    float advanced = 0.0f;
    int calls = 0;
};

class ActorTickTest : public testing::Test {
protected:
    // Actors are created with new in spawn and handed to their owners. The tree is handed to
    // deleteOwnedTree here, before the members are destroyed in reverse order: root, then ticks,
    // then scripts.
    ~ActorTickTest() override { ActorBase::deleteOwnedTree(&root); }

    TickingActor* spawn(ActorBase* owner, const std::string& name, float factor = 1.0f) {
        auto* actor = new TickingActor(name, &ticks);
        owner->spawn(actor);
        // The factor defaults to 1, which passes the owner's step through unchanged.
        actor->delta_time_factor = factor;
        return actor;
    }
    // Keeps only the names, for tests that check which actors ticked and in what order, not their
    // steps.
    std::vector<std::string> tickedNames() const {
        std::vector<std::string> names;
        for (const auto& entry : ticks)
            names.push_back(entry.first);
        return names;
    }

    test::RecordingScriptCaller scripts;
    TickLog ticks;
    engine::RootActor root;
};

// tickTree applies top's own factor too: top gets 0.1×2 = 0.2, a gets 0.1, a1 gets 0.3 and b gets
// 0.2. The walk is depth-first, so a1 comes before its uncle b.
TEST_F(ActorTickTest, EachActorTicksWithTheProductOfTheFactorsAboveIt) {
    TickingActor* top = spawn(&root, "top", 2.0f);
    TickingActor* a = spawn(top, "a", 0.5f);
    spawn(a, "a1", 3.0f);
    spawn(top, "b", 1.0f);

    ActorBase::tickTree(top, 0.1f);
    // The expected steps repeat the same float operations, so the exact EXPECT_EQ holds.
    const float topDt = 0.1f * 2.0f;
    const float aDt = 0.5f * topDt;
    const TickLog expected = {{"top", topDt}, {"a", aDt}, {"a1", 3.0f * aDt}, {"b", topDt}};
    EXPECT_EQ(ticks, expected);
}

// A zero factor does not skip the actors: frozen and below still tick, both with 0 (4×0 for
// below), and the script hook still runs with 0. Only sibling keeps the full step.
TEST_F(ActorTickTest, ZeroFactorFreezesTheWholeSubtree) {
    TickingActor* top = spawn(&root, "top");
    TickingActor* frozen = spawn(top, "frozen", 0.0f);
    TickingActor* below = spawn(frozen, "below", 4.0f);
    spawn(top, "sibling");
    below->lua = scripts.makeTable("below");

    ActorBase::tickTree(top, 0.25f);
    const TickLog expected = {
        {"top", 0.25f}, {"frozen", 0.0f}, {"below", 0.0f}, {"sibling", 0.25f}};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(scripts.calls, std::vector<std::string>{"below:tick(object,0)"});
}

// Destroying gone drops both it and below from the walk. Destroying the actor the walk starts at
// leaves nothing ticked.
TEST_F(ActorTickTest, DestroyedActorsAndTheirSubtreesAreNotTicked) {
    TickingActor* top = spawn(&root, "top");
    TickingActor* gone = spawn(top, "gone");
    TickingActor* below = spawn(gone, "below");
    spawn(top, "kept");
    gone->destroy();
    (void)below;

    ActorBase::tickTree(top, 0.1f);
    EXPECT_EQ(tickedNames(), (std::vector<std::string>{"top", "kept"}));
    ticks.clear();
    top->destroy();
    ActorBase::tickTree(top, 0.1f);
    EXPECT_TRUE(ticks.empty());
}

// The children of an actor are counted after its own tick; anything appended
// to a list already being walked waits for the next walk.
TEST_F(ActorTickTest, ActorsAddedDuringTheWalkWaitUntilTheirListIsCounted) {
    TickingActor* top = spawn(&root, "top");
    TickingActor* a = spawn(top, "a");
    spawn(top, "b");
    bool once = true;
    // Without once, the second walk would spawn both actors again.
    a->onTick = [&] {
        if (!once) return;
        once = false;
        spawn(top, "lateSibling"); // top's list is being walked: waits
        spawn(a, "ownChild");      // a's list is counted after a's tick: runs now
    };

    ActorBase::tickTree(top, 0.1f);
    // ownChild runs in the first walk right after a, because a's children are counted only once a
    // has ticked. lateSibling joins top's list after b, so it ticks only in the second walk, last.
    EXPECT_EQ(tickedNames(), (std::vector<std::string>{"top", "a", "ownChild", "b"}));
    ticks.clear();
    ActorBase::tickTree(top, 0.1f);
    EXPECT_EQ(tickedNames(),
              (std::vector<std::string>{"top", "a", "ownChild", "b", "lateSibling"}));
}

// moved and doomed are in top's list when the walk starts, yet they are skipped once a has moved
// or destroyed them. elsewhere is under root, not top, so it is never reached.
TEST_F(ActorTickTest, ActorsMovedOrDestroyedDuringTheWalkAreSkippedSafely) {
    TickingActor* top = spawn(&root, "top");
    TickingActor* a = spawn(top, "a");
    TickingActor* moved = spawn(top, "moved");
    TickingActor* doomed = spawn(top, "doomed");
    TickingActor* elsewhere = spawn(&root, "elsewhere");
    a->onTick = [&] {
        moved->setOwner(elsewhere);
        doomed->destroy();
    };
    ActorBase::tickTree(top, 0.1f);
    EXPECT_EQ(tickedNames(), (std::vector<std::string>{"top", "a"}));
}

// The step is 0.2×0.5 = 0.1. When the hook runs, the texture has advanced once and the sleep is
// down to 0.9, so the actions and the texture both run before the script's tick.
TEST_F(ActorTickTest, ScriptTickHookGetsTheScaledStepAfterTheActorsOwnWork) {
    TickingActor* a = spawn(&root, "a", 0.5f);
    a->lua = scripts.makeTable("a");
    auto texture = std::make_unique<CountingTexture>();
    CountingTexture* tex = texture.get();
    a->setTexture(std::move(texture));
    auto* sleep = new SleepAction(1.0f);
    a->addAction(sleep);
    int texCallsAtHook = -1;
    float sleepLeftAtHook = -1.0f;
    scripts.onCall = [&](const std::string& member) {
        if (member == "tick") {
            texCallsAtHook = tex->calls;
            sleepLeftAtHook = sleep->getRemaining();
        }
    };
    // Drops whatever setup recorded, so only calls made during the tick are compared.
    scripts.calls.clear();

    ActorBase::tickTree(a, 0.2f);
    EXPECT_EQ(scripts.calls, std::vector<std::string>{"a:tick(object,0.1)"});
    EXPECT_EQ(texCallsAtHook, 1);
    EXPECT_EQ(sleepLeftAtHook, 1.0f - 0.5f * 0.2f);
    EXPECT_EQ(tex->calls, 1);
    EXPECT_EQ(tex->advanced, 0.5f * 0.2f * 1.0f);
}

// Each walk gives a the step 0.5×2×0.25 = 0.25, so four walks add up to 1.
TEST_F(ActorTickTest, TextureAnimationAdvancesWithTheActorsStep) {
    TickingActor* top = spawn(&root, "top", 2.0f);
    TickingActor* a = spawn(top, "a", 0.25f);
    auto texture = std::make_unique<CountingTexture>();
    CountingTexture* tex = texture.get();
    a->setTexture(std::move(texture));
    for (int i = 0; i < 4; ++i)
        ActorBase::tickTree(top, 0.5f);
    EXPECT_EQ(tex->calls, 4);
    EXPECT_EQ(tex->advanced, 1.0f); // 4 x (0.5 x 2 x 0.25), exact in binary
}

// A DestroyAction with zero delay fires on the first tick; after that, the destroy callback is the
// only script call and tick is never called.
TEST_F(ActorTickTest, ActorDestroyedByItsOwnActionsSkipsItsTickHook) {
    TickingActor* a = spawn(&root, "a");
    a->lua = scripts.makeTable("a");
    a->addAction(new DestroyAction(0.0f));
    scripts.calls.clear();
    a->tick(0.1f);
    EXPECT_TRUE(a->isDestroyed());
    EXPECT_EQ(scripts.calls, std::vector<std::string>{"a:destroy(object)"});
}

TEST_F(ActorTickTest, HasActionsStaysTrueUntilTheTickAfterTheListFinished) {
    TickingActor* a = spawn(&root, "a");
    EXPECT_FALSE(a->hasActions());
    // A null action is ignored and does not start a list.
    a->addAction(nullptr);
    EXPECT_FALSE(a->hasActions());

    auto* sleep = new SleepAction(0.5f);
    a->addAction(sleep);
    EXPECT_TRUE(a->hasActions());
    EXPECT_EQ(sleep->getActor(), a);
    engine::WeakRef<Action> watch(sleep);

    // 0.5 − 0.3 leaves 0.2, so the sleep is not done; the second tick finishes it. Only the third
    // tick clears the list and deletes the sleep, which the WeakRef shows going null.
    a->tick(0.3f);
    EXPECT_FALSE(sleep->isDone());
    a->tick(0.3f);
    EXPECT_TRUE(sleep->isDone());
    EXPECT_TRUE(a->hasActions()); // finished, not yet cleared
    EXPECT_NE(watch.get(), nullptr);
    a->tick(0.3f);
    EXPECT_FALSE(a->hasActions());
    EXPECT_EQ(watch.get(), nullptr); // the cleared actions were deleted
}

TEST_F(ActorTickTest, ActionAddedBeforeTheClearingTickKeepsTheListRunning) {
    TickingActor* a = spawn(&root, "a");
    a->addAction(new SleepAction(0.0f));
    // The zero sleep is done, but the list is still there; the action added next joins it and gets
    // the whole 0.25 step, leaving 0.75.
    a->tick(0.1f); // done
    auto* later = new SleepAction(1.0f);
    a->addAction(later);
    a->tick(0.25f);
    EXPECT_TRUE(a->hasActions());
    EXPECT_EQ(later->getRemaining(), 0.75f);
}

TEST_F(ActorTickTest, ClearActionsDeletesTheActionsAndRestartsTheList) {
    TickingActor* a = spawn(&root, "a");
    // With no list yet, clearing changes nothing.
    a->clearActions(); // no list yet: nothing
    EXPECT_FALSE(a->hasActions());

    auto* first = new SleepAction(1.0f);
    engine::WeakRef<Action> watch(first);
    a->addAction(first);
    a->tick(0.5f);
    // Clearing deletes the half-run sleep at once, without waiting for a tick.
    a->clearActions();
    EXPECT_FALSE(a->hasActions());
    EXPECT_EQ(watch.get(), nullptr);

    auto* next = new SleepAction(1.0f);
    a->addAction(next);
    a->tick(0.25f);
    EXPECT_EQ(next->getRemaining(), 0.75f); // the restarted list runs it from the start
}

// A script callback of a running action clears the list it runs in.
TEST_F(ActorTickTest, ClearingTheListFromInsideOneOfItsActionsIsSafe) {
    TickingActor* a = spawn(&root, "a");
    a->lua = scripts.makeTable("a");
    // The zero-delay LuaMemberAction calls the script member "boom" on the first tick, and the
    // callback clears the very list that is running. The sleep queued after it is deleted without
    // running, and a second tick does not call boom again.
    a->addAction(new LuaMemberAction(0.0f, "boom"));
    auto* after = new SleepAction(0.0f);
    engine::WeakRef<Action> watchAfter(after);
    a->addAction(after);
    int booms = 0;
    scripts.onCall = [&](const std::string& member) {
        if (member == "boom") {
            ++booms;
            a->clearActions();
        }
    };
    a->tick(0.1f);
    EXPECT_EQ(booms, 1);
    EXPECT_FALSE(a->hasActions());
    EXPECT_EQ(watchAfter.get(), nullptr);
    a->tick(0.1f);
    EXPECT_EQ(booms, 1);
}

TEST_F(ActorTickTest, ActionOwnedByAnotherActorIsNotTaken) {
    TickingActor* a = spawn(&root, "a");
    TickingActor* b = spawn(&root, "b");
    auto* sleep = new SleepAction(1.0f);
    a->addAction(sleep);
    std::vector<std::string> lines;
    // The sink captures debug log lines for as long as it lives, so the refusal logged by b's
    // addAction can be checked.
    dbg::ScopedSink sink([&](const std::string& line) { lines.push_back(line); });
    b->addAction(sleep);
    EXPECT_EQ(sleep->getActor(), a);
    EXPECT_FALSE(b->hasActions());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("ActorBase::addAction"), std::string::npos) << lines[0];
    // Adding it again to its own actor does not queue it twice: one 0.5 tick takes 1 down to 0.5.
    a->addAction(sleep); // already a's: nothing changes
    a->tick(0.5f);
    EXPECT_EQ(sleep->getRemaining(), 0.5f);
}

} // namespace
