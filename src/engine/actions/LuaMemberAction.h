#pragma once
// Calls member `name` of the actor's script table (`lua`) when its time is
// up, as a method: table:name(actor), or table:name(actor, argument) when an
// argument is held. An actor without a table, or a member that is not a
// function, means no call; script errors are logged and swallowed.
//
// The binding stores nil and false as an empty argument.

#include <string>

#include "engine/ScriptValue.h"
#include "engine/actions/TimedAction.h"

namespace engine::actions {

class LuaMemberAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    LuaMemberAction(float duration, std::string name, ScriptValue argument = ScriptValue());
    ~LuaMemberAction() override;

    const std::string& getName() const { return m_name; }
    const ScriptValue& getArgument() const { return m_argument; }

protected:
    void onTimeUp(ActorBase& actor) override;

private:
    std::string m_name;
    ScriptValue m_argument;
};

} // namespace engine::actions
