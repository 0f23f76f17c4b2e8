// Callbacks that run inside a container's walk and change the containers
// above them: clearing a running list is deferred until the walk returns,
// nothing cleared runs again, and nothing is deleted while still in use.
// Run under AddressSanitizer, these tests also pin the absence of
// use-after-free and out-of-range reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/WeakRef.h"
#include "engine/actions/FiniteLoopAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/LuaAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/actions/SplitAction.h"
#include "support/RecordingScriptCaller.h"

namespace {

using namespace engine::actions;
using actions_test::HookAction;
using actions_test::LogCapture;
using actions_test::ProbeAction;
using actions_test::Scene;

// Records like its base, then runs `onFunction` for every call of a
// function value: a script callback that reaches back into the scene.
class CallbackScriptCaller : public test::RecordingScriptCaller {
public:
    bool callFunction(const engine::ScriptValue& function, const engine::ScriptArg* args,
                      std::size_t count) override {
        const bool result = RecordingScriptCaller::callFunction(function, args, count);
        if (onFunction) onFunction();
        return result;
    }
    std::function<void()> onFunction;
};

// An action whose isDone is more than a read of its own state: it logs
// every call. Its update runs `hook` first.
class AskedAction : public Action {
public:
    AskedAction(std::function<void()> hook, std::vector<std::string>* log)
        : m_hook(std::move(hook)), m_log(log) {}
    ~AskedAction() override { releaseAnchor(); }
    void update(float) override {
        const std::function<void()> hook = m_hook;
        if (hook) hook();
        m_log->push_back("update");
    }
    bool isDone() const override {
        m_log->push_back("isDone");
        return true;
    }

private:
    std::function<void()> m_hook;
    std::vector<std::string>* m_log;
};

// A walk asks such a child whether it is done only after the update, and
// only while the walk is still intact: never once a clear has cut it short.
TEST(ContainerReentrancy, AWalkCutShortByAClearNeverAsksTheChildWhetherItIsDone) {
    const std::function<ContainerAction*()> kinds[] = {
        [] { return new SequenceAction(); },
        [] { return new LoopAction(); },
        [] { return new FiniteLoopAction(2); },
    };
    for (const auto& make : kinds) {
        for (const bool clear : {false, true}) {
            std::vector<std::string> log;
            std::unique_ptr<ContainerAction> container(make());
            ContainerAction* owner = container.get();
            container->addAction(new AskedAction(
                [owner, clear] {
                    if (clear) owner->clearActions();
                },
                &log));
            container->start();
            container->update(0.1f);
            const std::vector<std::string> expected =
                clear ? std::vector<std::string>{"update"}
                      : std::vector<std::string>{"update", "isDone"};
            EXPECT_EQ(log, expected) << container->getClassInfo()->name() << " clear " << clear;
        }
    }
}

TEST(ContainerReentrancy, ScriptClearingItsActorsListDefersTheDeleteUntilTheUpdateReturns) {
    std::vector<std::string> log; // outlives the scene, whose actors hold probes
    Scene scene;
    CallbackScriptCaller scripts;
    auto* actor = scene.spawn();
    auto* lua = new LuaAction(0, scripts.makeTable("f"));
    engine::WeakRef<Action> running(lua);
    bool aliveInCallback = false;
    scripts.onFunction = [&] {
        actor->clearActions();
        aliveInCallback = running.get() != nullptr;
    };
    actor->addAction(lua);
    actor->addAction(new ProbeAction("after", 0, &log));
    scene.frame(0.1f);
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"f(object)"}));
    EXPECT_TRUE(aliveInCallback);
    EXPECT_EQ(running.get(), nullptr); // deleted once the list's update returned
    EXPECT_EQ(log, (std::vector<std::string>{"after:deleted"})); // cleared, never run
    EXPECT_FALSE(actor->hasActions());
    actor->addAction(new ProbeAction("next", 0, &log));
    scene.frame(0.1f);
    EXPECT_EQ(log.back(), "next:update");
}

TEST(ContainerReentrancy, ActionsAddedAfterAClearInTheSameCallbackRunFromTheNextTick) {
    std::vector<std::string> log;
    Scene scene;
    CallbackScriptCaller scripts;
    auto* actor = scene.spawn();
    scripts.onFunction = [&] {
        actor->clearActions();
        actor->addAction(new ProbeAction("replacement", 1, &log));
    };
    actor->addAction(new LuaAction(0, scripts.makeTable("f")));
    scene.frame(0.1f);
    EXPECT_TRUE(log.empty());
    scene.frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"replacement:start", "replacement:update"}));
}

TEST(ContainerReentrancy, SplitClearedByItsFirstChildNeitherReadsPastItsEndNorRunsTheRest) {
    std::vector<std::string> log;
    SplitAction split;
    split.addAction(new HookAction(0, [&] { split.clearActions(); }));
    split.addAction(new ProbeAction("second", 1, &log));
    split.addAction(new ProbeAction("third", 1, &log));
    split.start();
    split.update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"second:deleted", "third:deleted"}));
    EXPECT_EQ(split.getNumActions(), 0);
    EXPECT_FALSE(split.isActive());
}

TEST(ContainerReentrancy, ClearingAnOuterContainerStopsEveryWalkBelowIt) {
    std::vector<std::string> log;
    SequenceAction outer;
    auto* split = new SplitAction();
    auto* inner = new SequenceAction();
    inner->addAction(new HookAction(0, [&] { outer.clearActions(); }));
    inner->addAction(new ProbeAction("inner-next", 0, &log));
    split->addAction(inner);
    split->addAction(new ProbeAction("split-next", 0, &log));
    outer.addAction(split);
    outer.addAction(new ProbeAction("outer-next", 0, &log));
    outer.start();
    outer.update(0.0f);
    // Nothing ran after the clear; everything went once the walk returned.
    for (const std::string& line : log)
        EXPECT_NE(line.find(":deleted"), std::string::npos) << line;
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(outer.getNumActions(), 0);
}

TEST(ContainerReentrancy, ClearingTheRunningInnerContainerLetsTheOuterWalkGoOn) {
    std::vector<std::string> log;
    SequenceAction outer;
    auto* inner = new SequenceAction();
    inner->addAction(new HookAction(0, [&] { inner->clearActions(); }));
    inner->addAction(new ProbeAction("cleared", 0, &log));
    outer.addAction(inner);
    outer.addAction(new ProbeAction("outer-next", 0, &log));
    outer.start();
    outer.update(0.0f);
    // The cleared inner sequence is empty, hence done: the outer walk goes
    // on with its next child in the same update.
    EXPECT_EQ(log, (std::vector<std::string>{"cleared:deleted", "outer-next:start",
                                             "outer-next:update"}));
    EXPECT_TRUE(outer.isDone());
}

TEST(ContainerReentrancy, LoopClearedDuringItsWalkDoesNotRestart) {
    std::vector<std::string> log;
    LoopAction loop;
    loop.addAction(new HookAction(0, [&] { loop.clearActions(); }));
    loop.addAction(new ProbeAction("rest", 0, &log));
    loop.start();
    loop.update(0.0f);
    EXPECT_FALSE(loop.isActive()); // stopped by the clear, not restarted
    EXPECT_EQ(log, (std::vector<std::string>{"rest:deleted"}));
    FiniteLoopAction finite(3);
    finite.addAction(new HookAction(0, [&] { finite.clearActions(); }));
    finite.start();
    finite.update(0.0f);
    EXPECT_EQ(finite.getLoopsLeft(), 3); // the cut cycle is not counted
}

TEST(ContainerReentrancy, ActionClearedOutOfARunningListCannotBeAdoptedBeforeItsDelete) {
    LogCapture capture;
    std::vector<std::string> log;
    auto* victim = new ProbeAction("victim", 1, &log);
    SequenceAction other;
    bool adopted = true;
    SequenceAction seq;
    seq.addAction(new HookAction(0, [&] {
        seq.clearActions();
        adopted = other.addAction(victim);
    }));
    seq.addAction(victim);
    seq.start();
    seq.update(0.0f);
    EXPECT_FALSE(adopted);
    EXPECT_EQ(other.getNumActions(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"victim:deleted"})); // deleted exactly once
    EXPECT_FALSE(capture.lines.empty());
}

TEST(ContainerReentrancy, ClearingANonRunningContainerFromACallbackDeletesAtOnce) {
    std::vector<std::string> log;
    SequenceAction seq;
    auto* idle = new SplitAction();
    idle->addAction(new ProbeAction("idle-child", 1, &log));
    std::size_t logSizeInHook = 0;
    seq.addAction(new HookAction(0, [&] {
        idle->clearActions();
        logSizeInHook = log.size();
    }));
    seq.addAction(idle);
    seq.start();
    seq.update(0.0f);
    EXPECT_EQ(logSizeInHook, 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"idle-child:deleted"}));
}

TEST(ContainerReentrancy, NestedClearsFromOneCallbackFreeEveryLevelOnce) {
    std::vector<std::string> log;
    SequenceAction outer;
    auto* inner = new SequenceAction();
    inner->addAction(new HookAction(0, [&] {
        inner->clearActions();
        outer.clearActions();
        outer.clearActions(); // a second clear of an already empty list
    }));
    inner->addAction(new ProbeAction("inner-rest", 0, &log));
    outer.addAction(inner);
    outer.addAction(new ProbeAction("outer-rest", 0, &log));
    outer.start();
    outer.update(0.0f);
    std::vector<std::string> sorted = log;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"inner-rest:deleted", "outer-rest:deleted"}));
}

} // namespace
