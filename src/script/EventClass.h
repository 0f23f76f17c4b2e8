#pragma once
// The script class of an event object with payload T, shared by the module
// `evt` (VoidEvent, CharEvent, BoolEvent) and by layers that add events of
// their own payload types. bindEventClass<T>(name, publish) declares:
//   Name(name, description)  an event object sharing the subscriber list of
//                            that name (see evt::Event)
//   subscribe(f, t)          subscribes f with t (its first argument) unless
//                            the pair is subscribed; returns a new
//                            EventCallback owned by the script
//   unsubscribe(callback)    removes an equal subscriber
//   unsubscribe(f, t)        removes the pair; returns it as an EventCallback
//   publish(...)             `publish`, bound as it is
// Wrong types for f or t raise Lua's "bad argument" error naming "function"
// or "table".
//
// A Lua subscriber is called through EventPayload<T>::invoker, which the
// layer owning T specialises (a static member of type
// evt::Callback::Invoker) before it instantiates bindEventClass<T>.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <string>

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include "engine/ScriptValue.h"
#include "script/LuaCallbackInfo.h"
#include "script/evt/Event.h"

namespace lua {

template <class T>
struct EventPayload;

// Raises Lua's argument error for argument `position` of the running bound
// function (numbered as the script sees it: a method call does not count self).
[[noreturn]] void raiseArgumentError(lua_State* L, int position, const char* expected,
                                     const luabind::object& actual);

// `object` kept as a script value anchored on the main thread.
engine::ScriptValue scriptValueOf(const luabind::object& object);

namespace detail {

// The callback a script describes with (function, table), after the checks.
template <class T>
evt::Callback luaCallback(const luabind::object& function, const luabind::object& self) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION) raiseArgumentError(L, 2, "function", function);
    if (luabind::type(self) != LUA_TTABLE) raiseArgumentError(L, 3, "table", self);
    return evt::Callback(
        new LuaCallbackRecord(LuaCallbackInfo{scriptValueOf(function), scriptValueOf(self)}),
        EventPayload<T>::invoker);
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

} // namespace detail

template <class T, class Publish>
luabind::class_<evt::Event<T>> bindEventClass(const char* name, Publish publish) {
    using namespace luabind;
    return class_<evt::Event<T>>(name)
        .def(constructor<std::string, std::string>())
        .def("subscribe", &detail::subscribe<T>, adopt(result))
        .def("unsubscribe", &detail::unsubscribeCallback<T>)
        .def("unsubscribe", &detail::unsubscribePair<T>, adopt(result))
        .def("publish", publish);
}

} // namespace lua
