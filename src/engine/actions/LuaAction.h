#pragma once
// Calls a stored script function when its time is up: function(actor), or
// function(actor, argument) when an argument is held. The scripting layer
// skips a value that is not a function and logs (and swallows) script
// errors; the action is done either way.
//
// The binding stores nil and false as an empty argument, so neither is ever
// passed on.

#include "engine/ScriptValue.h"
#include "engine/actions/TimedAction.h"

namespace engine::actions {

class LuaAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    LuaAction(float duration, ScriptValue function, ScriptValue argument = ScriptValue());
    // Releases the script references.
    ~LuaAction() override;

    const ScriptValue& getFunction() const { return m_function; }
    const ScriptValue& getArgument() const { return m_argument; }

protected:
    void onTimeUp(ActorBase& actor) override;

private:
    ScriptValue m_function;
    ScriptValue m_argument;
};

} // namespace engine::actions
