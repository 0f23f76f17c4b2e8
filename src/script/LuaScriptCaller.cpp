/*
 * Serves the engine's script-call hooks from Lua through one process-wide caller, g_caller, which
 * forwards each hook to the matching lua::call...Args function. installScriptCaller swaps it in
 * and keeps the caller it replaced in g_previous; uninstallScriptCaller puts that one back only
 * while g_caller is still the installed caller.
 */
#include "script/LuaScriptCaller.h"

#include "script/LuaCalls.h"

namespace lua {

namespace {
LuaScriptCaller g_caller;
engine::ScriptCaller* g_previous = nullptr;
} // namespace

bool LuaScriptCaller::callMember(const engine::ScriptValue& self, const char* name,
                                 const engine::ScriptArg* args, std::size_t count) {
    return callMemberArgs(self, name, args, count);
}

bool LuaScriptCaller::callFunction(const engine::ScriptValue& function,
                                   const engine::ScriptArg* args, std::size_t count) {
    return callFunctionArgs(function, args, count);
}

bool LuaScriptCaller::callGlobal(const char* name, const engine::ScriptArg* args,
                                 std::size_t count) {
    return callGlobalArgs(name, args, count);
}

void installScriptCaller() {
    // Without this check a second install would store g_caller itself in g_previous and lose the
    // earlier caller.
    if (engine::scriptCaller() == &g_caller) return;
    g_previous = engine::setScriptCaller(&g_caller);
}

void uninstallScriptCaller() {
    if (engine::scriptCaller() != &g_caller) return;
    engine::setScriptCaller(g_previous);
    g_previous = nullptr;
}

} // namespace lua
