/*
 * Registers the script module `evt` and fills in what EventClass.h leaves to this layer. The three
 * publish wrappers each refuse system-only events before publishing, and the EventPayload
 * specialisations supply the invokers for the void, char and bool payloads. scriptValueOf turns a
 * luabind object into an engine script value. bindEvents then declares the classes and exposes the
 * system's own event objects as globals.
 */
#include "script/EvtModule.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <luabind/luabind.hpp>

#include "script/EventClass.h"
#include "script/LuaCallbackInfo.h"
#include "script/LuaValue.h"
#include "script/evt/NamedEvents.h"

namespace lua {

namespace {

void publishVoid(evt::Event<void>& event) {
    checkScriptMayPublish(event);
    event.publish();
}
// The payload handed to publish is the string's character buffer, valid only while this call runs.
void publishChar(evt::Event<char>& event, const std::string& text) {
    checkScriptMayPublish(event);
    event.publish(text.c_str());
}
// The payload is the address of this by-value parameter, so subscribers must read it during the
// publish.
void publishBool(evt::Event<bool>& event, bool flag) {
    checkScriptMayPublish(event);
    event.publish(&flag);
}

} // namespace

// These specialisations come before bindEvents, which instantiates bindEventClass<T> and thereby
// reads EventPayload<T>::invoker.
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

engine::ScriptValue scriptValueOf(const luabind::object& object) {
    lua_State* L = object.interpreter();
    // makeValue reads the value from the stack top; popping it afterwards leaves the stack as the
    // caller had it.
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
    // dbg.onPrint is set only when a table dbg already exists; otherwise nothing is written.
    if (type(dbgTable) == LUA_TTABLE) dbgTable["onPrint"] = &evt::onPrint;
}

} // namespace lua
