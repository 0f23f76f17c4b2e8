/*
 * Stores a script function and an optional argument, and calls the function with the actor when
 * the timer ends. The destructor calls releaseAnchor before the members are destroyed.
 */
#include "engine/actions/LuaAction.h"

#include "engine/ActorBase.h"
#include "engine/ScriptCalls.h"

namespace engine::actions {

ZV_DEFINE_CLASS(LuaAction, TimedAction, "LuaAction")

LuaAction::LuaAction(float duration, ScriptValue function, ScriptValue argument)
    : TimedAction(duration), m_function(std::move(function)), m_argument(std::move(argument)) {}

LuaAction::~LuaAction() {
    releaseAnchor();
}

void LuaAction::onTimeUp(ActorBase& actor) {
    // Copies: the callback may clear the list that owns this action.
    const ScriptValue function = m_function;
    const ScriptValue argument = m_argument;
    // With an empty argument, the function receives only the actor.
    if (argument.isEmpty())
        callScriptFunction(function, &actor);
    else
        callScriptFunction(function, &actor, argument);
}

} // namespace engine::actions
