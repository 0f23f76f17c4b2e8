/*
 * Stores a global function's name and an optional argument. When the timer ends, it calls that
 * global with the actor, plus the argument when one is held.
 */
#include "engine/actions/LuaGlobalAction.h"

#include "engine/ActorBase.h"
#include "engine/ScriptCalls.h"

namespace engine::actions {

ZV_DEFINE_CLASS(LuaGlobalAction, TimedAction, "LuaGlobalAction")

LuaGlobalAction::LuaGlobalAction(float duration, std::string name, ScriptValue argument)
    : TimedAction(duration), m_name(std::move(name)), m_argument(std::move(argument)) {}

LuaGlobalAction::~LuaGlobalAction() {
    releaseAnchor();
}

void LuaGlobalAction::onTimeUp(ActorBase& actor) {
    // Copied first because the callback may clear the list that owns this action.
    const std::string name = m_name;
    const ScriptValue argument = m_argument;
    if (argument.isEmpty())
        callScriptGlobal(name.c_str(), &actor);
    else
        callScriptGlobal(name.c_str(), &actor, argument);
}

} // namespace engine::actions
