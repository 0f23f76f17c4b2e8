#pragma once
// The `lua` property of the engine objects (Engine, Game, ActorBase and its
// subclasses): any Lua value, kept by the engine as a script value anchored
// on the main thread (a value set from inside a coroutine outlives it).
// Reading returns a new reference to the value, nil when none is set;
// writing nil clears it.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "engine/ScriptValue.h"
#include "script/LuaValue.h"

namespace lua {

// A script value crossing a binding: matches any Lua value.
struct ScriptValueArg {
    engine::ScriptValue value;
    // So that constructor<..., ScriptValueArg> reaches a constructor taking
    // a script value.
    operator engine::ScriptValue() const { return value; }
};

template <class T>
ScriptValueArg getScriptValue(const T& object) {
    return {object.lua};
}

template <class T>
void setScriptValue(T& object, const ScriptValueArg& value) {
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

namespace detail {
template <>
struct type_to_string<lua::ScriptValueArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "any"); }
};
} // namespace detail

} // namespace luabind
