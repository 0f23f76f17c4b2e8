#pragma once
// Argument types of the action constructors that scripts call. Each one is
// read from the Lua stack by its own luabind converter and turns into the
// engine's parameter type by an implicit conversion, so a constructor can be
// declared as luabind::constructor<float, CurveArg, const Vector3<float>&>
// and still reach the engine's (float, int32_t, const Vector3<float>&).
//
// Include only in binding translation units (luabind is heavy to compile).

#include <cstdint>

#include <luabind/luabind.hpp>

#include "engine/ScriptValue.h"
#include "script/LuaValue.h"
#include "script/OwnedValue.h"
#include "script/ScriptPtr.h"
#include "script/bindings/Checked.h"

namespace lua {

// A whole number given as a script number: matches numbers only, truncated
// toward zero and clamped to the int range (lua::checkedInt). NaN raises a
// Lua error naming Tag::what.
template <class Tag>
struct CheckedIntArg {
    int32_t value;
    operator int32_t() const { return value; }
};

struct LoopCountTag {
    static constexpr const char* what = "FiniteLoopAction count";
};
struct CurveTypeTag {
    static constexpr const char* what = "curve type";
};

// FiniteLoopAction's count.
using LoopCountArg = CheckedIntArg<LoopCountTag>;
// The curve of an interpolated action (InterpAction.Lerp ... Fall; any other
// whole number is accepted and makes the action jump to its end value).
using CurveTypeArg = CheckedIntArg<CurveTypeTag>;

namespace detail {
template <class Tag>
struct HasOwnConverter<CheckedIntArg<Tag>> : std::true_type {};
} // namespace detail

// Any script value, nil included, kept by the engine (LuaAction's function).
// nil is kept as no value. Given to a constructor, the value is kept by the
// new action's script value (makeArgumentValue).
struct AnyValueArg {
    engine::ScriptValue value;
    operator engine::ScriptValue() const { return value; }
};

// The extra argument of the script actions: any value; nil and false are
// kept as no argument, so neither is ever passed to the script function.
// Kept as AnyValueArg keeps its value.
struct OptionalArg {
    engine::ScriptValue value;
    operator engine::ScriptValue() const { return value; }
};

} // namespace lua

namespace luabind {

template <class Tag>
struct default_converter<lua::CheckedIntArg<Tag>> : native_converter_base<lua::CheckedIntArg<Tag>> {
    static int compute_score(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    lua::CheckedIntArg<Tag> from(lua_State* L, int index) {
        return {lua::checkedInt(static_cast<float>(lua_tonumber(L, index)), Tag::what)};
    }
    void to(lua_State* L, lua::CheckedIntArg<Tag> number) {
        lua_pushnumber(L, static_cast<lua_Number>(number.value));
    }
};

template <>
struct default_converter<lua::AnyValueArg> : native_converter_base<lua::AnyValueArg> {
    static int compute_score(lua_State*, int) { return 0; }
    lua::AnyValueArg from(lua_State* L, int index) { return {lua::makeArgumentValue(L, index)}; }
    void to(lua_State* L, const lua::AnyValueArg& value) { lua::pushValue(L, value.value); }
};

template <>
struct default_converter<lua::OptionalArg> : native_converter_base<lua::OptionalArg> {
    static int compute_score(lua_State*, int) { return 0; }
    lua::OptionalArg from(lua_State* L, int index) {
        if (lua_isnil(L, index) || (lua_isboolean(L, index) && !lua_toboolean(L, index))) return {};
        return {lua::makeArgumentValue(L, index)};
    }
    void to(lua_State* L, const lua::OptionalArg& value) { lua::pushValue(L, value.value); }
};

namespace detail {

// Names in the candidate lists of "No matching overload found".
template <class Tag>
struct type_to_string<lua::CheckedIntArg<Tag>> {
    static void get(lua_State* L) { lua_pushliteral(L, "int"); }
};
template <>
struct type_to_string<lua::AnyValueArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "any"); }
};
template <>
struct type_to_string<lua::OptionalArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "any"); }
};

} // namespace detail
} // namespace luabind
