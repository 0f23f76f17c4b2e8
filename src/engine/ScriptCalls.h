#pragma once
// Calls from the engine into scripts. Engine objects call the hooks of their
// script value ("initialize", "tick", ...) through the ScriptCaller that the
// scripting layer installs; without one (or with an empty value) no call is
// made and the call reports false, exactly as for a missing member.

#include <cstddef>
#include <cstdint>

#include "engine/ScriptValue.h"
#include "engine/input/InputEventSet.h"

namespace engine {

class class_base;

// One argument of a call into a script.
struct ScriptArg {
    enum class Kind { Object, Number, String, Value, EventSet };

    ScriptArg(class_base* object) : kind(Kind::Object), object(object) {}
    ScriptArg(float number) : kind(Kind::Number), number(number) {}
    ScriptArg(const char* string) : kind(Kind::String), string(string) {}
    ScriptArg(const ScriptValue& value) : kind(Kind::Value), value(&value) {}
    ScriptArg(const input::InputEventSet& events) : kind(Kind::EventSet), events(&events) {}

    Kind kind;
    union {
        class_base* object; // null becomes nil
        float number;
        const char* string;                 // null becomes nil
        const ScriptValue* value;           // pushed unchanged
        const input::InputEventSet* events; // pushed as a copy the script owns
    };
};

// Implemented by the scripting layer. Each call returns true when the target
// existed, was a function and ran without error; errors are reported by the
// implementation and never propagate.
class ScriptCaller {
public:
    virtual ~ScriptCaller() = default;
    // Method call of member `name` of the table held in `self`: the table
    // first, then the arguments.
    virtual bool callMember(const ScriptValue& self, const char* name, const ScriptArg* args,
                            std::size_t count) = 0;
    // Plain call of a function value.
    virtual bool callFunction(const ScriptValue& function, const ScriptArg* args,
                              std::size_t count) = 0;
    // Plain call of the global function `name`.
    virtual bool callGlobal(const char* name, const ScriptArg* args, std::size_t count) = 0;
};

// The installed caller (null: scripts are not running).
ScriptCaller* scriptCaller();
// Calls into scripts made so far (counted as each starts). Native code that
// keeps what a script could change (a walk's transforms) compares it before
// and after calling out.
uint64_t scriptCallsMade();
void countScriptCall();
// Installs `caller` (null removes it) and returns the previous one.
ScriptCaller* setScriptCaller(ScriptCaller* caller);

template <class... Args>
bool callScriptMember(const ScriptValue& self, const char* name, const Args&... args) {
    ScriptCaller* caller = scriptCaller();
    if (!caller || self.isEmpty()) return false;
    const ScriptArg list[sizeof...(Args) + 1] = {ScriptArg(args)..., ScriptArg(0.0f)};
    countScriptCall();
    return caller->callMember(self, name, list, sizeof...(Args));
}

template <class... Args>
bool callScriptFunction(const ScriptValue& function, const Args&... args) {
    ScriptCaller* caller = scriptCaller();
    if (!caller || function.isEmpty()) return false;
    const ScriptArg list[sizeof...(Args) + 1] = {ScriptArg(args)..., ScriptArg(0.0f)};
    countScriptCall();
    return caller->callFunction(function, list, sizeof...(Args));
}

template <class... Args>
bool callScriptGlobal(const char* name, const Args&... args) {
    ScriptCaller* caller = scriptCaller();
    if (!caller || !name) return false;
    const ScriptArg list[sizeof...(Args) + 1] = {ScriptArg(args)..., ScriptArg(0.0f)};
    countScriptCall();
    return caller->callGlobal(name, list, sizeof...(Args));
}

} // namespace engine
