#pragma once
// The Lua kind of event subscriber: a function and the table it receives as
// its first argument, both kept as main-thread registry references. Two
// infos are equal when both values are raw-equal (no metamethods) in the same
// state; two empty values are equal. Subscribers of this kind are dropped
// from every event when the state is shut down or replaced.

#include "engine/ScriptValue.h"
#include "script/evt/Callback.h"

extern "C" {
#include <lua.h>
}

namespace lua {

struct LuaCallbackInfo {
    engine::ScriptValue function;
    engine::ScriptValue self;

    bool operator==(const LuaCallbackInfo& other) const;
};

using LuaCallbackRecord = evt::CallbackInfo<LuaCallbackInfo>;

// Invokers of Lua subscribers by payload type: function(self),
// function(self, text) and function(self, flag). A script error is reported
// through lua::onLuabindError, "lua runtime error" is logged, and the
// publication goes on; the stack height is unchanged.
void invokeVoid(const evt::ICallbackInfo* info, void* payload);
void invokeChar(const evt::ICallbackInfo* info, void* payload);
void invokeBool(const evt::ICallbackInfo* info, void* payload);

// The invoker behind those three, for payload types of other layers: calls
// function(self, ...) with what `pushArguments` pushes for `payload`. It
// returns how many values it pushed, or -1 when it could not push them
// (it must not raise: nothing is called then, and a line is logged). Same
// reporting and stack rules.
using PushPayload = int (*)(lua_State* L, void* payload);
void invokeLuaCallback(const evt::ICallbackInfo* info, void* payload, PushPayload pushArguments);

// Removes every Lua subscriber from every event.
void dropLuaCallbacks();

} // namespace lua
