// The action classes driven from scripts: what the constructors store, who
// owns an action (the script until an adopting call, then its container),
// script actions calling back into Lua, and a script-built sequence running
// on an actor through its ticks.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <luabind/luabind.hpp>

#include "engine/ActorBase.h"
#include "engine/WeakRef.h"
#include "engine/actions/AlphaAction.h"
#include "engine/actions/AlphaOffsetAction.h"
#include "engine/actions/ColorAction.h"
#include "engine/actions/ColorOffsetAction.h"
#include "engine/actions/DeltaTimeAction.h"
#include "engine/actions/FiniteLoopAction.h"
#include "engine/actions/FollowActorAction.h"
#include "engine/actions/HideAction.h"
#include "engine/actions/LuaAction.h"
#include "engine/actions/LuaGlobalAction.h"
#include "engine/actions/LuaMemberAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/MoveOffsetAction.h"
#include "engine/actions/RotateAction.h"
#include "engine/actions/RotateOffsetAction.h"
#include "engine/actions/ScaleAction.h"
#include "engine/actions/ScaleOffsetAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/ZoomFactorAction.h"
#include "engine/actions/ZoomFactorOffsetAction.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/ScriptPtr.h"
#include "script/bindings/EngineModule.h"
#include "support/EngineModuleTest.h"

namespace {

using namespace engine::actions;
using engine::WeakRef;

using ActionBindingTest = test::EngineModuleTest;

// --- what the constructors store -------------------------------------------

struct Stored {
    // Read through getDuration; reader sets it to -1 when the action is of another class, so that
    // case fails on this field instead of crashing.
    float duration;
    // The interpolation curve as the action stores it, an int32 whatever number the script passed.
    int32_t type;
    float value[4]; // the stored end value or offset; unused components 0
};

// The fill overloads turn each getter's return type into the same four slots so one Stored
// compares every class. A scalar fills slot 0, a vector slots 0 to 2, and a color all four.
// Unwritten slots keep the zeros set in reader.
void fill(float* out, float v) {
    out[0] = v;
}
void fill(float* out, const Vector3<float>& v) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
void fill(float* out, const Color<float>& c) {
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}
// ColorOffset is its own type, so it needs its own overload even though it copies the same four
// components as Color.
void fill(float* out, const ColorOffset<float>& c) {
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

// Reads what an interpolated action of class T stores through `getter`
// (its end value or its offset); a different class reads as duration -1.
template <class T, class Getter>
std::function<Stored(Action*)> reader(Getter getter) {
    // The getter is captured by value so the returned std::function stays valid after reader
    // returns.
    return [getter](Action* action) -> Stored {
        // dynamic_cast gives null when the script built a different class than the case expects.
        auto* typed = dynamic_cast<T*>(action);
        if (!typed) return {-1, -1, {0, 0, 0, 0}};
        Stored stored{typed->getDuration(), typed->getType(), {0, 0, 0, 0}};
        // The getter's return type chooses the fill overload at compile time.
        fill(stored.value, (typed->*getter)());
        return stored;
    };
}

// Each case builds one action from a script expression and compares duration, curve and value
// through its class's getter. The expected curves pin InterpAction.Lerp, Smooth, Ramp and Fall to
// 0, 1, 2 and 3. A plain number is truncated toward zero (2.9 gives 2, -3.9 gives -3) and clamped
// to the int32 range (1e30 gives INT32_MAX, -1e30 gives INT32_MIN).
TEST_F(ActionBindingTest, InterpolatedConstructorsStoreDurationCurveAndValueInOrder) {
    struct Case {
        const char* expression;
        std::function<Stored(Action*)> read;
        Stored expected;
    };
    const Case cases[] = {
        {"ScaleAction(1.5, InterpAction.Smooth, v3f(1, 2, 3))",
         reader<ScaleAction>(&ScaleAction::getTo),
         {1.5f, 1, {1, 2, 3, 0}}},
        {"ScaleOffsetAction(2, InterpAction.Ramp, v3f(4, 5, 6))",
         reader<ScaleOffsetAction>(&ScaleOffsetAction::getOffset),
         {2, 2, {4, 5, 6, 0}}},
        {"MoveAction(1, InterpAction.Lerp, v3f(10, 0, 0))",
         reader<MoveAction>(&MoveAction::getTo),
         {1, 0, {10, 0, 0, 0}}},
        {"MoveOffsetAction(3, InterpAction.Fall, v3f(0, -1, 2))",
         reader<MoveOffsetAction>(&MoveOffsetAction::getOffset),
         {3, 3, {0, -1, 2, 0}}},
        {"RotateAction(1, 2.9, v3f(0, 0, 90))",
         reader<RotateAction>(&RotateAction::getTo),
         {1, 2, {0, 0, 90, 0}}},
        {"RotateOffsetAction(1, -3.9, v3f(0, 45, 0))",
         reader<RotateOffsetAction>(&RotateOffsetAction::getOffset),
         {1, -3, {0, 45, 0, 0}}},
        {"ColorAction(0.5, 1e30, colorf(0.1, 0.2, 0.3, 0.4))",
         reader<ColorAction>(&ColorAction::getTo),
         {0.5f, INT32_MAX, {0.1f, 0.2f, 0.3f, 0.4f}}},
        {"ColorOffsetAction(1, -1e30, coloroffsetf(0.5, -2, 0, 1))",
         reader<ColorOffsetAction>(&ColorOffsetAction::getOffset),
         {1, INT32_MIN, {0.5f, -2, 0, 1}}},
        {"AlphaAction(1, 0, 0.25)",
         reader<AlphaAction>(&AlphaAction::getTo),
         {1, 0, {0.25f, 0, 0, 0}}},
        {"AlphaOffsetAction(1, 17, -0.5)",
         reader<AlphaOffsetAction>(&AlphaOffsetAction::getOffset),
         {1, 17, {-0.5f, 0, 0, 0}}},
        {"DeltaTimeAction(4, 1, 0.5)",
         reader<DeltaTimeAction>(&DeltaTimeAction::getTo),
         {4, 1, {0.5f, 0, 0, 0}}},
        {"ZoomFactorAction(1, 2, 3)",
         reader<ZoomFactorAction>(&ZoomFactorAction::getTo),
         {1, 2, {3, 0, 0, 0}}},
        {"ZoomFactorOffsetAction(1, 3, -0.5)",
         reader<ZoomFactorOffsetAction>(&ZoomFactorOffsetAction::getOffset),
         {1, 3, {-0.5f, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // run returns the script's error text, and an empty string means success. ASSERT stops the
        // case here because the read below would otherwise use a stale or missing global.
        ASSERT_EQ(run(std::string("a = ") + c.expression), "");
        const Stored got = c.read(global<Action>("a"));
        EXPECT_FLOAT_EQ(got.duration, c.expected.duration);
        EXPECT_EQ(got.type, c.expected.type);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got.value[i], c.expected.value[i]) << "component " << i;
    }
}

// The loop count follows the same conversion as the curve. Infinities from 1/0 and -1/0 clamp like
// 1e30 and -1e30.
TEST_F(ActionBindingTest, LoopCountsAreTruncatedAndClampedToTheIntRange) {
    const struct {
        const char* count;
        int32_t expected;
    } cases[] = {{"3.9", 3},           {"-2.5", -2},       {"0", 0},           {"1e30", INT32_MAX},
                 {"-1e30", INT32_MIN}, {"1/0", INT32_MAX}, {"-1/0", INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ASSERT_EQ(run(std::string("a = FiniteLoopAction(") + c.count + ")"), "");
        auto* loop = dynamic_cast<FiniteLoopAction*>(global<Action>("a"));
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->getCount(), c.expected);
    }
}

// HideAction stores its second argument as the hidden flag. FollowActorAction stores a nil target
// as null, and the f1 and f2 cases show an omitted offset defaulting to zero and an omitted scale
// to one.
TEST_F(ActionBindingTest, TargetAndHideConstructorsStoreTheirArgumentsInOrder) {
    ASSERT_EQ(run("h = HideAction(2, true) s = HideAction(0.5, false)"
                  " f1 = FollowActorAction(nil)"
                  " f2 = FollowActorAction(nil, v3f(1, 2, 3))"
                  " f3 = FollowActorAction(nil, v3f(1, 2, 3), v3f(4, 5, 6))"),
              "");
    auto* hide = dynamic_cast<HideAction*>(global<Action>("h"));
    auto* show = dynamic_cast<HideAction*>(global<Action>("s"));
    ASSERT_TRUE(hide && show);
    EXPECT_FLOAT_EQ(hide->getDuration(), 2);
    EXPECT_TRUE(hide->getHidden());
    EXPECT_FLOAT_EQ(show->getDuration(), 0.5f);
    EXPECT_FALSE(show->getHidden());

    const struct {
        const char* name;
        Vector3<float> offset;
        Vector3<float> scale;
    } follows[] = {
        {"f1", {0, 0, 0}, {1, 1, 1}}, {"f2", {1, 2, 3}, {1, 1, 1}}, {"f3", {1, 2, 3}, {4, 5, 6}}};
    for (const auto& c : follows) {
        SCOPED_TRACE(c.name);
        auto* follow = dynamic_cast<FollowActorAction*>(global<Action>(c.name));
        ASSERT_NE(follow, nullptr);
        EXPECT_EQ(follow->getTarget(), nullptr);
        EXPECT_EQ(follow->getOffset(), c.offset);
        EXPECT_EQ(follow->getScale(), c.scale);
    }
}

// An omitted, nil or false argument is stored empty. Unlike Lua truthiness, 0, true, '' and {} all
// count as present.
TEST_F(ActionBindingTest, NilAndFalseArgumentsAreStoredAsNoArgument) {
    const struct {
        const char* expression;
        bool hasArgument;
    } cases[] = {
        {"LuaGlobalAction(1, 'f')", false},        {"LuaGlobalAction(1, 'f', nil)", false},
        {"LuaGlobalAction(1, 'f', false)", false}, {"LuaGlobalAction(1, 'f', 0)", true},
        {"LuaGlobalAction(1, 'f', true)", true},   {"LuaMemberAction(1, 'f')", false},
        {"LuaMemberAction(1, 'f', nil)", false},   {"LuaMemberAction(1, 'f', false)", false},
        {"LuaMemberAction(1, 'f', {})", true},     {"LuaAction(1, print)", false},
        {"LuaAction(1, print, nil)", false},       {"LuaAction(1, print, false)", false},
        {"LuaAction(1, print, '')", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        ASSERT_EQ(run(std::string("a = ") + c.expression), "");
        Action* action = global<Action>("a");
        // The pointer stays null if the action is none of the three classes, so the ASSERT below
        // then fails the case.
        const engine::ScriptValue* argument = nullptr;
        if (auto* g = dynamic_cast<LuaGlobalAction*>(action)) {
            EXPECT_EQ(g->getName(), "f");
            argument = &g->getArgument();
        } else if (auto* m = dynamic_cast<LuaMemberAction*>(action)) {
            EXPECT_EQ(m->getName(), "f");
            argument = &m->getArgument();
        } else if (auto* f = dynamic_cast<LuaAction*>(action)) {
            // LuaAction has no name, so the check is that the script function itself was stored.
            EXPECT_FALSE(f->getFunction().isEmpty());
            argument = &f->getArgument();
        }
        ASSERT_NE(argument, nullptr);
        EXPECT_EQ(!argument->isEmpty(), c.hasArgument);
    }
}

// --- script actions calling back ---------------------------------------------

// Runs the action made by `expression` on an actor (with `table` as its
// script table when given) for one update and returns the last entry of the
// global `calls` ("" when nothing was called).
class ScriptActionCallTest : public ActionBindingTest {
protected:
    // SetUp defines record, which appends "<count>:<first>" to calls and marks a missing actor.
    // member_table:record asserts its self, so a LuaMemberAction that is not called as a method on
    // the actor's table raises instead of recording.
    void SetUp() override {
        ActionBindingTest::SetUp();
        ASSERT_EQ(run(R"lua(
            calls = {}
            -- "<arguments after the actor>:<first of them>", and whether the
            -- actor came first.
            function record(actor, ...)
              calls[#calls + 1] = select('#', ...) .. ':' .. tostring((...)) ..
                                  (actor and '' or ' without actor')
            end
            member_table = {}
            function member_table:record(actor, ...)
              assert(self == member_table, 'called as a method')
              record(actor, ...)
            end
        )lua"),
                  "");
    }

    // The action goes onto the actor and then to the engine. The script global is dropped and
    // collected before the tick, so each case also checks that the call survives losing its script
    // reference.
    std::string runOnActor(const std::string& expression, bool withTable) {
        engine::ActorBase actor;
        if (withTable) {
            lua_getglobal(L, "member_table");
            // The actor's script table is made from the value on top of the stack. The pop that
            // follows keeps the Lua stack balanced.
            actor.lua = lua::makeValue(L, -1);
            lua_pop(L, 1);
        }
        // This marker differs from "", so a failed construction is never mistaken for an action
        // that made no call.
        if (!run("a = " + expression).empty()) return "(construction failed)";
        Action* action = global<Action>("a");
        actor.addAction(action);
        lua::giveToEngine(action);
        run("a = nil");
        collect();
        // A zero-length tick is enough because every case uses duration 0.
        actor.tick(0.0f);
        lua_getglobal(L, "calls");
        // When calls is empty, count is 0 and rawgeti pushes nil. lua_tostring then returns null,
        // and the result is "".
        const int count = static_cast<int>(lua_objlen(L, -1));
        lua_rawgeti(L, -1, count);
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        // Pops the entry and the calls table.
        lua_pop(L, 2);
        // Clears the record so the next case reads only its own call.
        run("calls = {}");
        return result;
    }
};

// A false argument is dropped like nil. A member action on an actor without a table records
// nothing. A string in place of a function, a nil function, and a missing global all still
// construct, since the result is "" and not "(construction failed)", but no call is recorded.
TEST_F(ScriptActionCallTest, ArgumentIsPassedOnlyWhenPresent) {
    const struct {
        const char* expression;
        bool withTable;
        const char* call;
    } cases[] = {
        {"LuaGlobalAction(0, 'record')", false, "0:nil"},
        {"LuaGlobalAction(0, 'record', nil)", false, "0:nil"},
        {"LuaGlobalAction(0, 'record', false)", false, "0:nil"},
        {"LuaGlobalAction(0, 'record', 0)", false, "1:0"},
        {"LuaGlobalAction(0, 'record', 'x')", false, "1:x"},
        {"LuaAction(0, record)", false, "0:nil"},
        {"LuaAction(0, record, nil)", false, "0:nil"},
        {"LuaAction(0, record, false)", false, "0:nil"},
        {"LuaAction(0, record, 0)", false, "1:0"},
        {"LuaMemberAction(0, 'record')", true, "0:nil"},
        {"LuaMemberAction(0, 'record', nil)", true, "0:nil"},
        {"LuaMemberAction(0, 'record', 7)", true, "1:7"},
        {"LuaMemberAction(0, 'record', 7)", false, ""},
        {"LuaAction(0, 'record')", false, ""},
        {"LuaAction(0, nil, 1)", false, ""},
        {"LuaGlobalAction(0, 'missing', 1)", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(runOnActor(c.expression, c.withTable), c.call);
    }
}

// The global name is resolved when the action fires, not when it is built: late is nil at
// construction and through the first tick.
TEST_F(ScriptActionCallTest, GlobalIsLookedUpWhenTheTimeIsUp) {
    ASSERT_EQ(run("late = nil"), "");
    engine::ActorBase actor;
    ASSERT_EQ(run("a = LuaGlobalAction(0.5, 'late', 'now')"), "");
    Action* action = global<Action>("a");
    actor.addAction(action);
    lua::giveToEngine(action);
    // Half the 0.5 duration has passed, so the action has not fired yet.
    actor.tick(0.25f);
    ASSERT_EQ(run("late = record"), "");
    // The second tick brings the total to 0.5 and reaches the duration, so late, now record, is
    // called with 'now'.
    actor.tick(0.25f);
    lua_getglobal(L, "calls");
    // Index 1, because SetUp left calls empty.
    lua_rawgeti(L, -1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "1:now");
    lua_pop(L, 2);
}

// After a = nil, the closure with its upvalue total and the table {n = 2} are reachable only
// through the action. hits == 2 after a collect and a tick shows that both survived.
TEST_F(ScriptActionCallTest, StoredFunctionAndArgumentOutliveTheirScriptReferences) {
    engine::ActorBase actor;
    ASSERT_EQ(run("do local total = 0\n"
                  "  a = LuaAction(0, function(actor, t) total = total + t.n; hits = total end, {n "
                  "= 2})\n"
                  "end"),
              "");
    Action* action = global<Action>("a");
    actor.addAction(action);
    lua::giveToEngine(action);
    ASSERT_EQ(run("a = nil"), "");
    collect();
    actor.tick(0.0f);
    lua_getglobal(L, "hits");
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    lua_pop(L, 1);
}

// The callback clears seq while seq itself is running. inner, removed by that clear, must refuse
// adoption by other, and the pcall keeps the refusal's message.
TEST_F(ScriptActionCallTest, ChildClearedByItsOwnCallbackCannotBeAdoptedElsewhere) {
    engine::ActorBase actor;
    ASSERT_EQ(run(R"lua(
        seq = SequenceAction()
        inner = SleepAction(5)
        other = SequenceAction()
        seq:addAction(LuaAction(0, function()
          seq:clearActions()
          ok, message = pcall(function() other:addAction(inner) end)
        end))
        seq:addAction(inner)
    )lua"),
              "");
    Action* sequence = global<Action>("seq");
    actor.addAction(sequence);
    lua::giveToEngine(sequence);
    actor.tick(0.0f);
    // other must stay empty after the refused addAction.
    EXPECT_EQ(run("assert(ok == false, 'adopted') assert(other.num_actions == 0)"), "");
    lua_getglobal(L, "message");
    const char* message = lua_tostring(L, -1);
    EXPECT_NE(std::string(message ? message : "").find("cleared out of its container"),
              std::string::npos);
    lua_pop(L, 1);
    // Deleted once the update returned: the script's value now refuses use.
    EXPECT_NE(run("return Action.fast_cast(inner)").find("deleted"), std::string::npos);
    // The deleted child's script value also refuses adoption, not only casts.
    EXPECT_NE(run("other:addAction(inner)").find("deleted"), std::string::npos);
}

// --- a script-built sequence running on an actor -----------------------------

TEST_F(ActionBindingTest, ScriptSequenceMovesTheActorThenDestroysItInTheSameUpdate) {
    // The move lasts 1 second toward x = 10 with Lerp. Each 0.25 tick advances a quarter: 2.5, 5
    // and 7.5. The fourth tick reaches 10, and DestroyAction(0) then runs within that same tick.
    engine::ActorBase actor;
    ASSERT_EQ(run("seq = SequenceAction()\n"
                  "seq:addAction(MoveAction(1, InterpAction.Lerp, v3f(10, 0, 0)))\n"
                  "seq:addAction(DestroyAction(0))"),
              "");
    Action* sequence = global<Action>("seq");
    actor.addAction(sequence);
    lua::giveToEngine(sequence);
    // 10 times the elapsed fraction: 0.25, 0.5 and 0.75.
    const float expected[] = {2.5f, 5.0f, 7.5f};
    for (float x : expected) {
        actor.tick(0.25f);
        EXPECT_FLOAT_EQ(actor.location.x, x);
        EXPECT_FALSE(actor.isDestroyed());
    }
    // The fourth tick completes the move.
    actor.tick(0.25f);
    EXPECT_FLOAT_EQ(actor.location.x, 10.0f);
    EXPECT_FLOAT_EQ(actor.location.y, 0.0f);
    EXPECT_TRUE(actor.isDestroyed());
}

// --- who owns an action -------------------------------------------------------

TEST_F(ActionBindingTest, ActionsNeverAdoptedAreDeletedWhenCollected) {
    // Every expression is tested twice. Collecting while a still names the action must keep it
    // alive, and collecting after a = nil must delete it.
    const char* expressions[] = {
        "SleepAction(1)",
        "MoveAction(1, 0, v3f(1, 2, 3))",
        "LuaAction(1, function() end, {})",
        "LuaGlobalAction(1, 'f', 'x')",
        "FollowActorAction(nil, v3f(1, 1, 1))",
        "FiniteLoopAction(2)",
    };
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        ASSERT_EQ(run(std::string("a = ") + expression), "");
        // The WeakRef reads null once the action is deleted, without keeping it alive itself.
        WeakRef<Action> action(global<Action>("a"));
        ASSERT_NE(action.get(), nullptr);
        collect();
        EXPECT_NE(action.get(), nullptr) << "deleted while still referenced";
        ASSERT_EQ(run("a = nil"), "");
        collect();
        EXPECT_EQ(action.get(), nullptr);
    }
}

// The script's last reference to the child goes away, but seq owns it, so the collector must leave
// it alone. Dropping seq then deletes both.
TEST_F(ActionBindingTest, AdoptedActionsBelongToTheirContainer) {
    ASSERT_EQ(run("seq = SequenceAction()\n"
                  "do local sleep = SleepAction(1); seq:addAction(sleep); child = sleep end"),
              "");
    auto* seq = dynamic_cast<engine::actions::SequenceAction*>(global<Action>("seq"));
    ASSERT_NE(seq, nullptr);
    WeakRef<Action> child(global<Action>("child"));
    ASSERT_EQ(run("child = nil"), "");
    collect();
    ASSERT_NE(child.get(), nullptr) << "the container's child was deleted by the collector";
    EXPECT_EQ(seq->getAction(0), child.get());
    EXPECT_EQ(child->getOwner(), seq);

    // Collecting the container deletes it and, through it, its children.
    WeakRef<Action> container(seq);
    ASSERT_EQ(run("seq = nil"), "");
    collect();
    EXPECT_EQ(container.get(), nullptr);
    EXPECT_EQ(child.get(), nullptr);
}

// After the actor takes the action and it is given to the engine, the action has an owner.
// seq:addAction raises "action already has an owner", and seq stays empty.
TEST_F(ActionBindingTest, ActionOnAnActorCannotJoinAContainer) {
    engine::ActorBase actor;
    ASSERT_EQ(run("sleep = SleepAction(1) seq = SequenceAction()"), "");
    Action* sleep = global<Action>("sleep");
    actor.addAction(sleep);
    lua::giveToEngine(sleep);
    EXPECT_NE(run("seq:addAction(sleep)").find("action already has an owner"), std::string::npos);
    ASSERT_EQ(run("n = seq.num_actions"), "");
    lua_getglobal(L, "n");
    EXPECT_EQ(lua_tonumber(L, -1), 0);
    lua_pop(L, 1);
    EXPECT_NE(sleep->getOwner(), global<Action>("seq"));
}

// outer already contains inner, so inner:addAction(outer) is refused with "cannot hold itself".
// outer keeps belonging to the script: inner survives inner = nil because outer owns it, and outer
// = nil deletes both.
TEST_F(ActionBindingTest, RefusedActionStaysWithTheScript) {
    ASSERT_EQ(run("outer = SequenceAction()\n"
                  "inner = SequenceAction() outer:addAction(inner)\n"
                  "ok, message = pcall(function() inner:addAction(outer) end)"),
              "");
    lua_getglobal(L, "message");
    EXPECT_NE(
        std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "").find("cannot hold itself"),
        std::string::npos);
    lua_pop(L, 1);
    WeakRef<Action> outer(global<Action>("outer"));
    WeakRef<Action> inner(global<Action>("inner"));
    ASSERT_EQ(run("inner = nil"), "");
    collect();
    EXPECT_NE(inner.get(), nullptr) << "inner belongs to outer";
    ASSERT_EQ(run("outer = nil"), "");
    collect();
    EXPECT_EQ(outer.get(), nullptr) << "the refused container is still the script's";
    EXPECT_EQ(inner.get(), nullptr);
}

// clearActions deletes inner even though the script still names it. Every later use through that
// value must raise an error mentioning "deleted".
TEST_F(ActionBindingTest, ScriptValuesOfClearedChildrenRaiseInsteadOfCrashing) {
    ASSERT_EQ(run("seq = SequenceAction() inner = SequenceAction() seq:addAction(inner)\n"
                  "seq:clearActions()"),
              "");
    const char* uses[] = {"return inner.num_actions", "inner:addAction(SleepAction(1))",
                          "inner:clearActions()", "SequenceAction():addAction(inner)",
                          "return Action.fast_cast(inner)"};
    // The uses are reads, calls, adoption as child and fast_cast, so each path that reaches the
    // object is checked.
    for (const char* use : uses) {
        SCOPED_TRACE(use);
        EXPECT_NE(run(use).find("deleted"), std::string::npos);
    }
}

} // namespace
