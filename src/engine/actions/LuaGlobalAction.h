#pragma once
// Calls the global script function `name` when its time is up: name(actor),
// or name(actor, argument) when an argument is held. The global is looked up
// at that moment, so it may be assigned after the action was made. A global
// that is not a function is skipped; script errors are logged and swallowed.
//
// The binding stores nil and false as an empty argument.

#include <string>

#include "engine/ScriptValue.h"
#include "engine/actions/TimedAction.h"

namespace engine::actions {

class LuaGlobalAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    LuaGlobalAction(float duration, std::string name, ScriptValue argument = ScriptValue());
    ~LuaGlobalAction() override;

    const std::string& getName() const { return m_name; }
    const ScriptValue& getArgument() const { return m_argument; }

protected:
    void onTimeUp(ActorBase& actor) override;

private:
    std::string m_name;
    ScriptValue m_argument;
};

} // namespace engine::actions
