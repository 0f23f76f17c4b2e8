#pragma once
// The `lua` property of the engine objects (Engine, Game, ActorBase and its
// subclasses, InputEvent): any Lua value, kept by the engine as a script
// value anchored on the main thread (a value set from inside a coroutine
// outlives it). Written through the object's own script value, the value is
// kept by that script value (OwnedValue.h), so one that refers back to the
// object is collected with it. Reading returns the value, nil when none is
// set; writing nil clears it.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "engine/ScriptValue.h"
#include "script/LuaValue.h"
#include "script/OwnedValue.h"

namespace lua {

// A script value crossing a binding: matches any Lua value.
struct ScriptValueArg {
    engine::ScriptValue value;
    // So that constructor<..., ScriptValueArg> reaches a constructor taking
    // a script value.
    operator engine::ScriptValue() const { return value; }
};

// A script value given to a constructor or a property setter: kept by the
// instance at argument 1 when that is its object's own script value
// (makeArgumentValue). Matches any Lua value.
struct OwnedValueArg {
    engine::ScriptValue value;
    operator engine::ScriptValue() const { return value; }
};

template <class T>
ScriptValueArg getScriptValue(const T& object) {
    return {object.lua};
}

template <class T>
void setScriptValue(T& object, const OwnedValueArg& value) {
    object.lua = value.value;
}

} // namespace lua

namespace luabind {

template <>
struct default_converter<lua::ScriptValueArg> : native_converter_base<lua::ScriptValueArg> {
    static int compute_score(lua_State*, int) { return 0; }
    lua::ScriptValueArg from(lua_State* L, int index) { return {lua::makeValue(L, index)}; }
    void to(lua_State* L, const lua::ScriptValueArg& value) { lua::pushValue(L, value.value); }
};

template <>
struct default_converter<lua::ScriptValueArg const&> : default_converter<lua::ScriptValueArg> {};

template <>
struct default_converter<lua::OwnedValueArg> : native_converter_base<lua::OwnedValueArg> {
    static int compute_score(lua_State*, int) { return 0; }
    lua::OwnedValueArg from(lua_State* L, int index) { return {lua::makeArgumentValue(L, index)}; }
    void to(lua_State* L, const lua::OwnedValueArg& value) { lua::pushValue(L, value.value); }
};

template <>
struct default_converter<lua::OwnedValueArg const&> : default_converter<lua::OwnedValueArg> {};

namespace detail {
template <>
struct type_to_string<lua::ScriptValueArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "any"); }
};
template <>
struct type_to_string<lua::OwnedValueArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "any"); }
};
} // namespace detail

} // namespace luabind
