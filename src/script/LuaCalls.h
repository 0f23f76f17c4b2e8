#pragma once
// Calls from native code into scripts, on the current state. Each returns
// true when the target existed, was a function and ran without error.
//
// A missing table, member or function (or one that is not a real function:
// callable tables are not called) is false, silently. A script error is
// formatted and reported by lua::onLuabindError, "lua runtime error" goes to
// the debug log, and the call is false. The lookup runs inside the same
// protected call as the function, so an erroring __index is an ordinary
// failure. The Lua stack is as high afterwards as before, on every path.
//
// Arguments are engine::ScriptArg: an engine object is pushed as its
// most-derived registered class (a script-derived instance as its own script
// object; null as nil), a float as a number, a text as a string (null: nil),
// a script value unchanged, an input event set as the script's view of the
// set (nil when the input classes are not registered).

#include <cstddef>

#include "engine/ScriptCalls.h"

namespace lua {

// Method call of `member` of the table held in `object` (the table first).
bool callMemberArgs(const engine::ScriptValue& object, const char* member,
                    const engine::ScriptArg* args, std::size_t count);
// Plain call of the field `function` of the global table `table`.
bool callTableFunctionArgs(const char* table, const char* function, const engine::ScriptArg* args,
                           std::size_t count);
// Plain call of the global `function`.
bool callGlobalArgs(const char* function, const engine::ScriptArg* args, std::size_t count);
// Plain call of the function held in `function`.
bool callFunctionArgs(const engine::ScriptValue& function, const engine::ScriptArg* args,
                      std::size_t count);

template <class... Args>
bool callMember(const engine::ScriptValue& object, const char* member, const Args&... args) {
    const engine::ScriptArg list[sizeof...(Args) + 1] = {engine::ScriptArg(args)...,
                                                         engine::ScriptArg(0.0f)};
    return callMemberArgs(object, member, list, sizeof...(Args));
}

template <class... Args>
bool callTableFunction(const char* table, const char* function, const Args&... args) {
    const engine::ScriptArg list[sizeof...(Args) + 1] = {engine::ScriptArg(args)...,
                                                         engine::ScriptArg(0.0f)};
    return callTableFunctionArgs(table, function, list, sizeof...(Args));
}

template <class... Args>
bool callGlobal(const char* function, const Args&... args) {
    const engine::ScriptArg list[sizeof...(Args) + 1] = {engine::ScriptArg(args)...,
                                                         engine::ScriptArg(0.0f)};
    return callGlobalArgs(function, list, sizeof...(Args));
}

template <class... Args>
bool callFunction(const engine::ScriptValue& function, const Args&... args) {
    const engine::ScriptArg list[sizeof...(Args) + 1] = {engine::ScriptArg(args)...,
                                                         engine::ScriptArg(0.0f)};
    return callFunctionArgs(function, list, sizeof...(Args));
}

} // namespace lua
