// The script actions: what they call, with which arguments, and when.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/LuaAction.h"
#include "engine/actions/LuaGlobalAction.h"
#include "engine/actions/LuaMemberAction.h"
#include "engine/actions/SequenceAction.h"
#include "support/RecordingScriptCaller.h"

namespace {

using namespace engine::actions;
using actions_test::Scene;

// Checks the script-calling actions against a recording script caller that keeps one string per
// call, such as f(object,value), along with the objects passed. The fixture's run helper gives a
// fresh actor the script table self, clears both records, attaches the action and ticks it. It
// then filters out the actor's own tick hooks so that only the action's calls remain. lastActor
// keeps that actor so tests can check that it was the object passed.
class ScriptActions : public ::testing::Test {
protected:
    // Runs `action` on a fresh actor (script table "self") for `updates`
    // updates of `dt`, and returns the calls made.
    std::vector<std::string> run(Action* action, int updates, float dt) {
        auto* actor = scene.spawn();
        // With a table, member calls are recorded with the self: prefix; an actor without one gets
        // no member call, as a later test shows.
        actor->lua = scripts.makeTable("self");
        // The records are cleared on each run, so one test can call run several times and compare
        // each result on its own.
        scripts.calls.clear();
        scripts.objects.clear();
        actor->addAction(action);
        for (int i = 0; i < updates; ++i)
            actor->tick(dt);
        // Leave only the calls the action made (the actor's own "tick" hooks
        // are recorded as "self:tick(...)").
        std::vector<std::string> calls;
        for (const std::string& call : scripts.calls)
            if (call.rfind("self:tick(", 0) != 0) calls.push_back(call);
        lastActor = actor;
        return calls;
    }

    Scene scene;
    test::RecordingScriptCaller scripts;
    engine::ActorBase* lastActor = nullptr;
};

TEST_F(ScriptActions, LuaActionCallsItsFunctionWithTheActorOnceItsTimeIsUp) {
    // With a 1 s duration and three 0.5 s ticks, the call comes once, when the time is up, and not
    // again on the third tick.
    const auto calls = run(new LuaAction(1.0f, scripts.makeTable("f")), 3, 0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"f(object)"}));
    ASSERT_FALSE(scripts.objects.empty());
    EXPECT_EQ(scripts.objects.front(), lastActor);
}

TEST_F(ScriptActions, PassesTheArgumentOnlyWhenOneIsHeld) {
    EXPECT_EQ(run(new LuaAction(0, scripts.makeTable("f"), scripts.makeTable("arg")), 1, 0.0f),
              (std::vector<std::string>{"f(object,value)"}));
    // A default ScriptValue holds no argument, so only the object is passed.
    EXPECT_EQ(run(new LuaAction(0, scripts.makeTable("f"), engine::ScriptValue()), 1, 0.0f),
              (std::vector<std::string>{"f(object)"}));
    EXPECT_EQ(run(new LuaGlobalAction(0, "g", scripts.makeTable("arg")), 1, 0.0f),
              (std::vector<std::string>{"_G.g(object,value)"}));
    EXPECT_EQ(run(new LuaMemberAction(0, "m", scripts.makeTable("arg")), 1, 0.0f),
              (std::vector<std::string>{"self:m(object,value)"}));
}

TEST_F(ScriptActions, LuaGlobalActionNamesTheGlobalWhenItsTimeIsUp) {
    EXPECT_EQ(run(new LuaGlobalAction(0.5f, "later"), 2, 0.25f),
              (std::vector<std::string>{"_G.later(object)"}));
}

TEST_F(ScriptActions, LuaMemberActionCallsAMethodOfTheActorsTable) {
    EXPECT_EQ(run(new LuaMemberAction(0, "onTime"), 1, 0.0f),
              (std::vector<std::string>{"self:onTime(object)"}));
}

TEST_F(ScriptActions, LuaMemberActionOnAnActorWithoutATableCallsNothing) {
    auto* actor = scene.spawn();
    actor->addAction(new LuaMemberAction(0, "onTime"));
    actor->tick(0.0f);
    EXPECT_TRUE(scripts.calls.empty());
}

// With duration 0, each update finishes a cycle and makes one call; the loop itself never ends.
TEST_F(ScriptActions, ALoopAroundAZeroDurationCallRunsItEveryUpdateAndNeverEnds) {
    auto* loop = new LoopAction();
    loop->addAction(new LuaAction(0, scripts.makeTable("f")));
    EXPECT_EQ(run(loop, 3, 0.0f),
              (std::vector<std::string>{"f(object)", "f(object)", "f(object)"}));
    EXPECT_FALSE(loop->isDone());
}

TEST_F(ScriptActions, AFailedCallStillEndsTheAction) {
    scripts.answer = false; // the function is missing or raised an error
    auto* seq = new SequenceAction();
    seq->addAction(new LuaAction(0, scripts.makeTable("f")));
    seq->addAction(new LuaGlobalAction(0, "g"));
    // Both calls fail, yet the sequence reaches the second call in the same zero-length tick and
    // ends.
    EXPECT_EQ(run(seq, 1, 0.0f), (std::vector<std::string>{"f(object)", "_G.g(object)"}));
    EXPECT_TRUE(seq->isDone());
}

TEST_F(ScriptActions, WithoutAnActorNothingIsCalled) {
    LuaAction lua(0, scripts.makeTable("f"));
    LuaGlobalAction global(0, "g");
    LuaMemberAction member(0, "m");
    // start and update are called by hand with no actor: each action ends but calls nothing.
    for (TimedAction* a : std::vector<TimedAction*>{&lua, &global, &member}) {
        a->start();
        a->update(0.0f);
        EXPECT_TRUE(a->isDone());
    }
    EXPECT_TRUE(scripts.calls.empty());
}

TEST_F(ScriptActions, WithoutAScriptCallerNothingIsCalled) {
    auto* actor = scene.spawn();
    // setScriptCaller returns the caller it replaced, which is put back before the check so that
    // later code keeps the recorder.
    engine::ScriptCaller* installed = engine::setScriptCaller(nullptr);
    actor->addAction(new LuaAction(0, scripts.makeTable("f")));
    actor->tick(0.0f);
    engine::setScriptCaller(installed);
    EXPECT_TRUE(scripts.calls.empty());
}

} // namespace
