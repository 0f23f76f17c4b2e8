#include "script/EvtModule.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <luabind/luabind.hpp>

#include "script/EventClass.h"
#include "script/LuaCallbackInfo.h"
#include "script/LuaValue.h"
#include "script/evt/NamedEvents.h"

namespace lua {

namespace {

void publishVoid(evt::Event<void>& event) {
    event.publish();
}
void publishChar(evt::Event<char>& event, const std::string& text) {
    event.publish(text.c_str());
}
void publishBool(evt::Event<bool>& event, bool flag) {
    event.publish(&flag);
}

} // namespace

template <>
struct EventPayload<void> {
    static constexpr evt::Callback::Invoker invoker = invokeVoid;
};
template <>
struct EventPayload<char> {
    static constexpr evt::Callback::Invoker invoker = invokeChar;
};
template <>
struct EventPayload<bool> {
    static constexpr evt::Callback::Invoker invoker = invokeBool;
};

void raiseArgumentError(lua_State* L, int position, const char* expected,
                        const luabind::object& actual) {
    lua_Debug ar{};
    const char* name = "?";
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar)) {
        if (ar.namewhat && std::strcmp(ar.namewhat, "method") == 0) --position;
        if (ar.name) name = ar.name;
    }
    char message[256];
    std::snprintf(message, sizeof message, "bad argument #%d to '%s' (%s expected, got %s)",
                  position, name, expected, lua_typename(L, luabind::type(actual)));
    lua_pushstring(L, message);
    throw luabind::error(L);
}

engine::ScriptValue scriptValueOf(const luabind::object& object) {
    lua_State* L = object.interpreter();
    object.push(L);
    engine::ScriptValue value = makeValue(L, -1);
    lua_pop(L, 1);
    return value;
}

void bindEvents(lua_State* L) {
    using namespace luabind;
    module(L, "evt")[class_<evt::Callback>("EventCallback"),
                     bindEventClass<void>("VoidEvent", &publishVoid),
                     bindEventClass<char>("CharEvent", &publishChar),
                     bindEventClass<bool>("BoolEvent", &publishBool)];
    globals(L)["onLuaShutdown"] = &evt::onLuaShutdown;
    globals(L)["onLuaError"] = &evt::onLuaError;
    object dbgTable = globals(L)["dbg"];
    if (type(dbgTable) == LUA_TTABLE) dbgTable["onPrint"] = &evt::onPrint;
}

} // namespace lua
