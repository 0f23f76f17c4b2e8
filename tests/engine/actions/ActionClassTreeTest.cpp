// Every action class has its own class-info node, named like the class and
// linked directly under the node of its direct base.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/ClassInfo.h"
#include "engine/actions/AlphaAction.h"
#include "engine/actions/AlphaOffsetAction.h"
#include "engine/actions/ColorAction.h"
#include "engine/actions/ColorOffsetAction.h"
#include "engine/actions/DeltaTimeAction.h"
#include "engine/actions/DestroyAction.h"
#include "engine/actions/FiniteLoopAction.h"
#include "engine/actions/FollowActorAction.h"
#include "engine/actions/HideAction.h"
#include "engine/actions/LoopAction.h"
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
#include "engine/actions/SetOwnerAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/actions/SplitAction.h"
#include "engine/actions/ZoomFactorAction.h"
#include "engine/actions/ZoomFactorOffsetAction.h"

namespace {

using namespace engine::actions;
using engine::ClassInfo;

// Walks only base's own child list, so a grandchild node returns false.
bool isDirectChild(const ClassInfo* node, const ClassInfo& base) {
    for (const ClassInfo* c = base.firstChild(); c; c = c->nextSibling())
        if (c == node) return true;
    return false;
}

// Expected class name, a factory for one instance, and the accessor for the direct base's
// class-info node.
struct NodeCase {
    const char* name;
    std::function<Action*()> make;
    ClassInfo& (*base)();
};

class ActionClassTree : public ::testing::TestWithParam<NodeCase> {};

TEST_P(ActionClassTree, NodeIsNamedLikeTheClassUnderItsDirectBase) {
    const NodeCase& c = GetParam();
    // The unique_ptr deletes the action when the case ends.
    std::unique_ptr<Action> action(c.make());
    // Read through the instance, this gives the node of its dynamic class rather than of Action.
    const ClassInfo* node = action->getClassInfo();
    EXPECT_STREQ(node->name(), c.name);
    EXPECT_TRUE(isDirectChild(node, c.base()));
    // Every node must also be reachable as a kind of Action.
    EXPECT_TRUE(engine::isKindOf<Action>(action.get()));
}

// Shared target vector for the interpolating constructors; only the class tree is inspected, never
// the action's behaviour.
const Vector3<float> kOrigin(0, 0, 0);
// Containers sit under ContainerAction, timed actions under TimedAction, interpolating ones under
// InterpAction, and FollowActorAction and SetOwnerAction directly under Action. Constructor
// arguments are the least each class needs to be built.
const NodeCase kNodes[] = {
    {"SequenceAction", [] { return new SequenceAction(); }, &ContainerAction::staticClassInfo},
    {"LoopAction", [] { return new LoopAction(); }, &ContainerAction::staticClassInfo},
    {"FiniteLoopAction", [] { return new FiniteLoopAction(1); }, &ContainerAction::staticClassInfo},
    {"SplitAction", [] { return new SplitAction(); }, &ContainerAction::staticClassInfo},
    {"SleepAction", [] { return new SleepAction(1); }, &TimedAction::staticClassInfo},
    {"DestroyAction", [] { return new DestroyAction(1); }, &TimedAction::staticClassInfo},
    {"HideAction", [] { return new HideAction(1, true); }, &TimedAction::staticClassInfo},
    {"LuaAction", [] { return new LuaAction(1, engine::ScriptValue()); },
     &TimedAction::staticClassInfo},
    {"LuaGlobalAction", [] { return new LuaGlobalAction(1, "g"); }, &TimedAction::staticClassInfo},
    {"LuaMemberAction", [] { return new LuaMemberAction(1, "m"); }, &TimedAction::staticClassInfo},
    {"FollowActorAction", [] { return new FollowActorAction(nullptr); }, &Action::staticClassInfo},
    {"SetOwnerAction", [] { return new SetOwnerAction(nullptr); }, &Action::staticClassInfo},
    {"ScaleAction", [] { return new ScaleAction(1, 0, kOrigin); }, &InterpAction::staticClassInfo},
    {"ScaleOffsetAction", [] { return new ScaleOffsetAction(1, 0, kOrigin); },
     &InterpAction::staticClassInfo},
    {"MoveAction", [] { return new MoveAction(1, 0, kOrigin); }, &InterpAction::staticClassInfo},
    {"MoveOffsetAction", [] { return new MoveOffsetAction(1, 0, kOrigin); },
     &InterpAction::staticClassInfo},
    {"RotateAction", [] { return new RotateAction(1, 0, kOrigin); },
     &InterpAction::staticClassInfo},
    {"RotateOffsetAction", [] { return new RotateOffsetAction(1, 0, kOrigin); },
     &InterpAction::staticClassInfo},
    {"ColorAction", [] { return new ColorAction(1, 0, Color<float>()); },
     &InterpAction::staticClassInfo},
    {"ColorOffsetAction", [] { return new ColorOffsetAction(1, 0, ColorOffset<float>()); },
     &InterpAction::staticClassInfo},
    {"AlphaAction", [] { return new AlphaAction(1, 0, 0); }, &InterpAction::staticClassInfo},
    {"AlphaOffsetAction", [] { return new AlphaOffsetAction(1, 0, 0); },
     &InterpAction::staticClassInfo},
    {"DeltaTimeAction", [] { return new DeltaTimeAction(1, 0, 1); },
     &InterpAction::staticClassInfo},
    {"ZoomFactorAction", [] { return new ZoomFactorAction(1, 0, 1); },
     &InterpAction::staticClassInfo},
    {"ZoomFactorOffsetAction", [] { return new ZoomFactorOffsetAction(1, 0, 1); },
     &InterpAction::staticClassInfo},
};

// Each case is named after its class, so a failure names the class; names must therefore be unique
// valid identifiers.
INSTANTIATE_TEST_SUITE_P(Actions, ActionClassTree, ::testing::ValuesIn(kNodes),
                         [](const auto& info) { return std::string(info.param.name); });

// InterpAction hangs under TimedAction, so every interpolating action is also timed, and the chain
// ends at class_base.
TEST(ActionClassTree, BaseNodesChainUpToClassBase) {
    EXPECT_STREQ(Action::staticClassInfo().name(), "Action");
    EXPECT_STREQ(ContainerAction::staticClassInfo().name(), "ContainerAction");
    EXPECT_STREQ(TimedAction::staticClassInfo().name(), "TimedAction");
    EXPECT_STREQ(InterpAction::staticClassInfo().name(), "InterpAction");
    EXPECT_TRUE(isDirectChild(&Action::staticClassInfo(), engine::class_base::staticClassInfo()));
    EXPECT_TRUE(isDirectChild(&ContainerAction::staticClassInfo(), Action::staticClassInfo()));
    EXPECT_TRUE(isDirectChild(&TimedAction::staticClassInfo(), Action::staticClassInfo()));
    EXPECT_TRUE(isDirectChild(&InterpAction::staticClassInfo(), TimedAction::staticClassInfo()));
}

// kindCast returns null across the container and timed branches, yet finds InterpAction on a move.
TEST(ActionClassTree, AContainerIsNotATimedActionAndViceVersa) {
    SequenceAction seq;
    MoveAction move(1, 0, Vector3<float>());
    // Casting from a class_base pointer makes the check rely on the class-info tree rather than on
    // the static type.
    EXPECT_EQ(engine::kindCast<TimedAction>(static_cast<engine::class_base*>(&seq)), nullptr);
    EXPECT_EQ(engine::kindCast<ContainerAction>(static_cast<engine::class_base*>(&move)), nullptr);
    EXPECT_NE(engine::kindCast<InterpAction>(static_cast<engine::class_base*>(&move)), nullptr);
}

} // namespace
