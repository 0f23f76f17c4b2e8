/*
 * Registers the engine's action classes with Lua through luabind, joining each class's scope with
 * the comma operator into one scope. bindActions is the entry point: it calls the local helpers,
 * grouped by kind (containers, interpolation base, timed actions, actor-target actions), and also
 * bindInterpActions and bindZoomActions. A base class is listed before the classes derived from
 * it. ContainerAction's addAction is wrapped. A refused adoption raises an error carrying the
 * reason, and an accepted one hands the action to the engine through giveToEngine.
 */
#include "script/bindings/ActionBindings.h"

#include <stdexcept>
#include <string>

#include "engine/ActorBase.h"
#include "engine/actions/Action.h"
#include "engine/actions/ContainerAction.h"
#include "engine/actions/DestroyAction.h"
#include "engine/actions/FiniteLoopAction.h"
#include "engine/actions/FollowActorAction.h"
#include "engine/actions/HideAction.h"
#include "engine/actions/InterpAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/LuaAction.h"
#include "engine/actions/LuaGlobalAction.h"
#include "engine/actions/LuaMemberAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SetOwnerAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/actions/SplitAction.h"
#include "engine/actions/TimedAction.h"
#include "script/BindClass.h"
#include "script/ScriptPtr.h"
#include "script/bindings/ActionBindingsArgs.h"

namespace lua {

namespace {

using namespace engine::actions;
using V3 = const Vector3<float>&;

// Why `container` refused `action`, checked in the engine's order.
const char* refusal(const ContainerAction& container, const Action& action) {
    if (action.isDiscarded()) return "the action was cleared out of its container";
    if (action.getOwner()) return "action already has an owner";
    // Walks up the owner chain from the container. If the action appears on it, adopting would
    // make a cycle. For example, when A holds B, B:addAction(A) visits B, then A, which matches
    // the action.
    for (const ContainerAction* c = &container; c; c = c->getOwner())
        if (c == &action) return "a container cannot hold itself or a container that holds it";
    // Reached only when none of the earlier checks match, so this is the remaining reason.
    return "containers nested too deeply";
}

// ContainerAction:addAction(action): the container adopts the action; nil is
// ignored. A refusal raises a Lua error and leaves the action with the script.
void addAction(ContainerAction& container, Action* action) {
    // A nil from Lua arrives here as a null pointer and is ignored without an error.
    if (!action) return;
    // The reason is worked out after the failed call, from the state the action and containers are
    // left in.
    if (!container.addAction(action))
        throw std::runtime_error(std::string("ContainerAction.addAction: ") +
                                 refusal(container, *action));
    // Reached only after the container has accepted the action. On a throw, the action stays owned
    // by the script and is collected with its last script value.
    giveToEngine(action);
}

luabind::scope bindContainers() {
    // addAction is a free function that takes the container first, so Lua calls it as a method.
    // num_actions has only a getter, so scripts can read it but not set it.
    return bindClass<ContainerAction, Action>("ContainerAction")
               .def("addAction", &addAction)
               .def("clearActions", &ContainerAction::clearActions)
               .property("num_actions", &ContainerAction::getNumActions),
           bindClass<SequenceAction, ContainerAction>("SequenceAction")
               .def(luabind::constructor<>()),
           bindClass<LoopAction, ContainerAction>("LoopAction").def(luabind::constructor<>()),
           bindClass<FiniteLoopAction, ContainerAction>("FiniteLoopAction")
               .def(luabind::constructor<LoopCountArg>()),
           bindClass<SplitAction, ContainerAction>("SplitAction").def(luabind::constructor<>());
}

luabind::scope bindInterpBase() {
    // These values are reached as InterpAction.Lerp and so on, and scripts pass them as the curve
    // argument of interpolated actions.
    return bindClass<InterpAction, TimedAction>("InterpAction")
        .enum_("InterpType")[luabind::value("Lerp", InterpAction::Lerp),
                             luabind::value("Smooth", InterpAction::Smooth),
                             luabind::value("Ramp", InterpAction::Ramp),
                             luabind::value("Fall", InterpAction::Fall)];
}

luabind::scope bindTimedActions() {
    // The three Lua-calling actions each take an optional extra argument. luabind picks between
    // the two- and three-argument constructors by the number of arguments given.
    return bindClass<SleepAction, TimedAction>("SleepAction").def(luabind::constructor<float>()),
           bindClass<DestroyAction, TimedAction>("DestroyAction")
               .def(luabind::constructor<float>()),
           bindClass<LuaMemberAction, TimedAction>("LuaMemberAction")
               .def(luabind::constructor<float, const std::string&>())
               .def(luabind::constructor<float, const std::string&, OptionalArg>()),
           bindClass<LuaGlobalAction, TimedAction>("LuaGlobalAction")
               .def(luabind::constructor<float, const std::string&>())
               .def(luabind::constructor<float, const std::string&, OptionalArg>()),
           bindClass<LuaAction, TimedAction>("LuaAction")
               .def(luabind::constructor<float, AnyValueArg>())
               .def(luabind::constructor<float, AnyValueArg, OptionalArg>());
}

luabind::scope bindTargetActions() {
    using engine::ActorBase;
    return bindClass<FollowActorAction, Action>("FollowActorAction")
               .def(luabind::constructor<ActorBase*>())
               .def(luabind::constructor<ActorBase*, V3>())
               .def(luabind::constructor<ActorBase*, V3, V3>()),
           bindClass<SetOwnerAction, Action>("SetOwnerAction")
               .def(luabind::constructor<ActorBase*>());
}

} // namespace

luabind::scope bindActions() {
    // bindInterpActions follows bindInterpBase because its classes derive from InterpAction, which
    // must be registered first. HideAction is bound inline, with a duration and a flag.
    return bindClass<Action, engine::class_base>("Action"), bindContainers(),
           bindClass<TimedAction, Action>("TimedAction"), bindInterpBase(), bindInterpActions(),
           bindTimedActions(), bindZoomActions(),
           bindClass<HideAction, TimedAction>("HideAction")
               .def(luabind::constructor<float, bool>()),
           bindTargetActions();
}

} // namespace lua
