/*
 * Calls Lua event subscribers and compares them. invokeLuaCallback accepts only records of the Lua
 * kind, then runs invokeBody through callProtected with the Luabind handler, inside a
 * deferred-deletion scope. invokeBody pushes the function, self and whatever the payload pusher
 * gives, then calls. The three typed invokers differ only in that pusher. rawEqual compares two
 * script values with lua_rawequal on the current state.
 */
#include "script/LuaCallbackInfo.h"

#include "engine/DebugLog.h"
#include "engine/DeferredDeletion.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/evt/Event.h"

namespace lua {

namespace {

bool rawEqual(const engine::ScriptValue& a, const engine::ScriptValue& b) {
    // Two empty values are equal; an empty one never equals a non-empty one.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    if (a == b) return true;
    const auto* left = dynamic_cast<const LuaValue*>(a.handle());
    const auto* right = dynamic_cast<const LuaValue*>(b.handle());
    // Values that are not both live Lua values, or a stack without room for two more, compare
    // unequal.
    if (!left || !right || !left->isLive() || !right->isLive() || !lua_checkstack(state, 2))
        return false;
    left->push(state);
    right->push(state);
    const bool equal = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return equal;
}

int pushNothing(lua_State*, void*) {
    return 0;
}
int pushText(lua_State* L, void* payload) {
    const char* text = static_cast<const char*>(payload);
    // A null text reaches the script as nil.
    text ? lua_pushstring(L, text) : lua_pushnil(L);
    return 1;
}
int pushFlag(lua_State* L, void* payload) {
    // A null payload reaches the script as false.
    lua_pushboolean(L, payload && *static_cast<const bool*>(payload));
    return 1;
}

} // namespace

namespace {

struct Invocation {
    const LuaCallbackInfo* record;
    void* payload;
    PushPayload pushArguments;
    bool pushed;
};

// The protected body: the function, its self and the payload's arguments
// are pushed under protection too (a push may run a finaliser that fails).
int invokeBody(lua_State* L, void* data) {
    auto* invocation = static_cast<Invocation*>(data);
    pushValue(L, invocation->record->function);
    pushValue(L, invocation->record->self);
    const int count = invocation->pushArguments(L, invocation->payload);
    // A pusher returning -1 leaves `pushed` false; callProtected then resets the stack and the
    // caller logs the payload message.
    if (count < 0) return 0;
    invocation->pushed = true;
    // Self plus the payload's values: pushText gives count 1, so the call takes 2 arguments.
    lua_call(L, 1 + count, 0);
    return 0;
}

} // namespace

void invokeLuaCallback(const evt::ICallbackInfo* info, void* payload, PushPayload pushArguments) {
    lua_State* L = state;
    // With no state, a subscriber of another kind, or no room on the stack, nothing is called.
    if (!L || !info || info->typeId() != LuaCallbackRecord::kindId() || !lua_checkstack(L, 8))
        return;
    Invocation invocation{&static_cast<const LuaCallbackRecord*>(info)->record(), payload,
                          pushArguments, false};
    int status = 0;
    {
        // The publisher may be walking objects the script lets go of.
        const engine::DeferredDeletion::Scope hook;
        status = callProtected(L, Handler::Luabind, invokeBody, &invocation);
    }
    if (status != 0)
        dbg::print("lua runtime error");
    else if (!invocation.pushed)
        dbg::print("lua runtime error - the event's payload cannot be handed to scripts");
}

bool LuaCallbackInfo::operator==(const LuaCallbackInfo& other) const {
    return rawEqual(function, other.function) && rawEqual(self, other.self);
}

void invokeVoid(const evt::ICallbackInfo* info, void* payload) {
    invokeLuaCallback(info, payload, pushNothing);
}
void invokeChar(const evt::ICallbackInfo* info, void* payload) {
    invokeLuaCallback(info, payload, pushText);
}
void invokeBool(const evt::ICallbackInfo* info, void* payload) {
    invokeLuaCallback(info, payload, pushFlag);
}

void dropLuaCallbacks() {
    evt::removeCallbacksOfKind(LuaCallbackRecord::kindId());
}

} // namespace lua
