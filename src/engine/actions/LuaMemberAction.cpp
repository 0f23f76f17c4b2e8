/*
 * Runs the held script member when the timer ends, passing the actor and, only when one is held,
 * the argument.
 */
#include "engine/actions/LuaMemberAction.h"

#include "engine/ActorBase.h"
#include "engine/ScriptCalls.h"

namespace engine::actions {

ZV_DEFINE_CLASS(LuaMemberAction, TimedAction, "LuaMemberAction")

LuaMemberAction::LuaMemberAction(float duration, std::string name, ScriptValue argument)
    : TimedAction(duration), m_name(std::move(name)), m_argument(std::move(argument)) {}

LuaMemberAction::~LuaMemberAction() {
    releaseAnchor();
}

void LuaMemberAction::onTimeUp(ActorBase& actor) {
    // Local copies fix the table, name and argument before the call, so the call itself reads no
    // member of the action.
    const ScriptValue self = actor.lua;
    const std::string name = m_name;
    const ScriptValue argument = m_argument;
    if (argument.isEmpty())
        callScriptMember(self, name.c_str(), &actor);
    else
        callScriptMember(self, name.c_str(), &actor, argument);
}

} // namespace engine::actions
