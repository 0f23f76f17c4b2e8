#include "script/LuaCallbackInfo.h"

#include "engine/DebugLog.h"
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

enum class Payload { None, Text, Flag };

void invoke(const evt::ICallbackInfo* info, void* payload, Payload kind) {
    lua_State* L = state;
    if (!L || !info || info->typeId() != LuaCallbackRecord::kindId() || !lua_checkstack(L, 5))
        return;
    const LuaCallbackInfo& record = static_cast<const LuaCallbackRecord*>(info)->record();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, onLuabindError);
    pushValue(L, record.function);
    pushValue(L, record.self);
    int count = 1;
    if (kind == Payload::Text) {
        const char* text = static_cast<const char*>(payload);
        text ? lua_pushstring(L, text) : lua_pushnil(L);
        ++count;
    } else if (kind == Payload::Flag) {
        lua_pushboolean(L, payload && *static_cast<const bool*>(payload));
        ++count;
    }
    const int status = lua_pcall(L, count, 1, top + 1);
    lua_settop(L, top);
    if (status != 0) dbg::print("lua runtime error");
}

} // namespace

bool LuaCallbackInfo::operator==(const LuaCallbackInfo& other) const {
    return rawEqual(function, other.function) && rawEqual(self, other.self);
}

void invokeVoid(const evt::ICallbackInfo* info, void* payload) {
    invoke(info, payload, Payload::None);
}
void invokeChar(const evt::ICallbackInfo* info, void* payload) {
    invoke(info, payload, Payload::Text);
}
void invokeBool(const evt::ICallbackInfo* info, void* payload) {
    invoke(info, payload, Payload::Flag);
}

void dropLuaCallbacks() {
    evt::removeCallbacksOfKind(LuaCallbackRecord::kindId());
}

} // namespace lua
