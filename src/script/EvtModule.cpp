#include "script/EvtModule.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include "script/LuaCallbackInfo.h"
#include "script/LuaValue.h"
#include "script/evt/NamedEvents.h"

namespace lua {

namespace {

template <class T>
struct PayloadOf;
template <>
struct PayloadOf<void> {
    static constexpr evt::Callback::Invoker invoker = invokeVoid;
};
template <>
struct PayloadOf<char> {
    static constexpr evt::Callback::Invoker invoker = invokeChar;
};
template <>
struct PayloadOf<bool> {
    static constexpr evt::Callback::Invoker invoker = invokeBool;
};

// Raises Lua's argument error for argument `position` of the running bound
// function (numbered as the script sees it: a method call does not count self).
[[noreturn]] void raiseArgumentError(lua_State* L, int position, const char* expected,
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

engine::ScriptValue valueOf(const luabind::object& object) {
    lua_State* L = object.interpreter();
    object.push(L);
    engine::ScriptValue value = makeValue(L, -1);
    lua_pop(L, 1);
    return value;
}

// The callback a script describes with (function, table), after the checks.
template <class T>
evt::Callback luaCallback(const luabind::object& function, const luabind::object& self) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION) raiseArgumentError(L, 2, "function", function);
    if (luabind::type(self) != LUA_TTABLE) raiseArgumentError(L, 3, "table", self);
    return evt::Callback(new LuaCallbackRecord(LuaCallbackInfo{valueOf(function), valueOf(self)}),
                         PayloadOf<T>::invoker);
}

template <class T>
evt::Callback* subscribe(evt::Event<T>& event, const luabind::object& function,
                         const luabind::object& self) {
    evt::Callback callback = luaCallback<T>(function, self);
    event.subscribe(callback);
    return new evt::Callback(std::move(callback));
}

template <class T>
evt::Callback* unsubscribePair(evt::Event<T>& event, const luabind::object& function,
                               const luabind::object& self) {
    evt::Callback callback = luaCallback<T>(function, self);
    event.unsubscribe(callback);
    return new evt::Callback(std::move(callback));
}

template <class T>
void unsubscribeCallback(evt::Event<T>& event, const evt::Callback& callback) {
    event.unsubscribe(callback);
}

void publishVoid(evt::Event<void>& event) {
    event.publish();
}
void publishChar(evt::Event<char>& event, const std::string& text) {
    event.publish(text.c_str());
}
void publishBool(evt::Event<bool>& event, bool flag) {
    event.publish(&flag);
}

template <class T, class Publish>
luabind::class_<evt::Event<T>> bindEventClass(const char* name, Publish publish) {
    using namespace luabind;
    return class_<evt::Event<T>>(name)
        .def(constructor<std::string, std::string>())
        .def("subscribe", &subscribe<T>, adopt(result))
        .def("unsubscribe", &unsubscribeCallback<T>)
        .def("unsubscribe", &unsubscribePair<T>, adopt(result))
        .def("publish", publish);
}

} // namespace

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
