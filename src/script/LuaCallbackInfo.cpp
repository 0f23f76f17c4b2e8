#include "script/LuaCallbackInfo.h"

#include "engine/DebugLog.h"
#include "engine/DeferredDeletion.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/evt/Event.h"

namespace lua {

namespace {

bool rawEqual(const engine::ScriptValue& a, const engine::ScriptValue& b) {
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    if (a == b) return true;
    const auto* left = dynamic_cast<const LuaValue*>(a.handle());
    const auto* right = dynamic_cast<const LuaValue*>(b.handle());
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
    text ? lua_pushstring(L, text) : lua_pushnil(L);
    return 1;
}
int pushFlag(lua_State* L, void* payload) {
    lua_pushboolean(L, payload && *static_cast<const bool*>(payload));
    return 1;
}

} // namespace

void invokeLuaCallback(const evt::ICallbackInfo* info, void* payload, PushPayload pushArguments) {
    lua_State* L = state;
    if (!L || !info || info->typeId() != LuaCallbackRecord::kindId() || !lua_checkstack(L, 8))
        return;
    const LuaCallbackInfo& record = static_cast<const LuaCallbackRecord*>(info)->record();
    // The publisher may be walking objects the script lets go of.
    const engine::DeferredDeletion::Scope hook;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, onLuabindError);
    pushValue(L, record.function);
    pushValue(L, record.self);
    const int count = pushArguments(L, payload);
    if (count < 0) {
        lua_settop(L, top);
        dbg::print("lua runtime error - the event's payload cannot be handed to scripts");
        return;
    }
    const int status = lua_pcall(L, 1 + count, 1, top + 1);
    lua_settop(L, top);
    if (status != 0) dbg::print("lua runtime error");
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
