#pragma once
// lua::CheckedInt: the type to give an int parameter of a bound function (or
// constructor) instead of int. luabind's own int conversion casts the float
// number directly, which is undefined for NaN and for values outside the int
// range; a CheckedInt parameter is filled through lua::checkedInt instead:
// the number truncated toward zero, clamped to the int range, NaN refused
// with a Lua error ("std::runtime_error: 'integer argument: number expected,
// got nan'"). Only numbers match it, as they match int, and overload lists
// show it as "int". It converts implicitly to int, so constructor<CheckedInt>
// reaches a constructor that takes int.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "script/bindings/Checked.h"

namespace lua {

struct CheckedInt {
    int value;
    operator int() const { return value; }
};

} // namespace lua

namespace luabind {

template <>
struct default_converter<lua::CheckedInt> : native_converter_base<lua::CheckedInt> {
    static int compute_score(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    lua::CheckedInt from(lua_State* L, int index) {
        return {lua::checkedInt(static_cast<float>(lua_tonumber(L, index)), "integer argument")};
    }
    void to(lua_State* L, lua::CheckedInt v) { lua_pushinteger(L, v.value); }
};

template <>
struct default_converter<lua::CheckedInt const&> : default_converter<lua::CheckedInt> {};

namespace detail {
template <>
struct type_to_string<lua::CheckedInt> {
    static void get(lua_State* L) { lua_pushliteral(L, "int"); }
};
} // namespace detail

} // namespace luabind
