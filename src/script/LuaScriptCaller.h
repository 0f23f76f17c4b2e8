#pragma once
// The engine's script seam served by the Lua state: every engine hook
// (callScriptMember / callScriptFunction / callScriptGlobal) becomes a call
// of lua::callMemberArgs and its siblings on the current state.

#include "engine/ScriptCalls.h"

namespace lua {

class LuaScriptCaller : public engine::ScriptCaller {
public:
    bool callMember(const engine::ScriptValue& self, const char* name,
                    const engine::ScriptArg* args, std::size_t count) override;
    bool callFunction(const engine::ScriptValue& function, const engine::ScriptArg* args,
                      std::size_t count) override;
    bool callGlobal(const char* name, const engine::ScriptArg* args, std::size_t count) override;
};

// Installs the process's one LuaScriptCaller with engine::setScriptCaller
// (lua::initialize does this); a second install changes nothing.
void installScriptCaller();
// Restores the caller that was installed before installScriptCaller, when
// ours is still the installed one.
void uninstallScriptCaller();

} // namespace lua
