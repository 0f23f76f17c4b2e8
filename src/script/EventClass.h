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
//   publish(...)             `publish`, bound as it is; it must call
//                            checkScriptMayPublish first
// Wrong types for f or t raise Lua's "bad argument" error naming "function"
// or "table" (with the caller's position, as Lua's own). A name another
// event object claimed with another payload type raises at construction.
//
// A Lua subscriber is called through EventPayload<T>::invoker, which the
// layer owning T specialises (a static member of type
// evt::Callback::Invoker) before it instantiates bindEventClass<T>.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <stdexcept>
#include <string>
#include <utility>

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include "engine/ScriptValue.h"
#include "script/ArgumentError.h"
#include "script/LuaCallbackInfo.h"
#include "script/evt/Event.h"
#include "script/evt/NamedEvents.h"

namespace lua {

template <class T>
struct EventPayload;

// `object` kept as a script value anchored on the main thread.
engine::ScriptValue scriptValueOf(const luabind::object& object);

namespace detail {

// The callback a script describes with (function, table), after the checks.
template <class T>
evt::Callback luaCallback(const luabind::object& function, const luabind::object& self) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION)
        raiseArgumentError(L, 2, "function", luabind::type(function));
    if (luabind::type(self) != LUA_TTABLE) raiseArgumentError(L, 3, "table", luabind::type(self));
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

// What a script's event constructor makes: an Event<T> that refuses a name
// another event object claimed with another payload type (it could neither
// reach that name's subscribers nor be reached by its publishers).
template <class T>
class ScriptEvent : public evt::Event<T> {
public:
    ScriptEvent(std::string name, std::string description)
        : evt::Event<T>(std::move(name), std::move(description)) {
        if (!this->isValid())
            throw std::runtime_error("the event '" + this->name() +
                                     "' already exists with another payload type");
    }
};

} // namespace detail

// Raises (as a Lua error) when a script publishes `event`, one of the
// events only the system publishes (evt::isPublishedBySystemOnly). Every
// script `publish` calls it first.
inline void checkScriptMayPublish(const evt::EventBase& event) {
    if (evt::isPublishedBySystemOnly(event.name()))
        throw std::runtime_error("the event '" + event.name() +
                                 "' is published by the system only");
}

template <class T, class Publish>
luabind::class_<evt::Event<T>, detail::ScriptEvent<T>> bindEventClass(const char* name,
                                                                      Publish publish) {
    using namespace luabind;
    return class_<evt::Event<T>, detail::ScriptEvent<T>>(name)
        .def(constructor<std::string, std::string>())
        .def("subscribe", &detail::subscribe<T>, adopt(result))
        .def("unsubscribe", &detail::unsubscribeCallback<T>)
        .def("unsubscribe", &detail::unsubscribePair<T>, adopt(result))
        .def("publish", publish);
}

} // namespace lua
