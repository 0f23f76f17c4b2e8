#pragma once
// lua::IntArg<T>: the type to give a bound function (or constructor) in place
// of a parameter of the integer or enumeration type T. luabind's own integer
// conversion casts the float number directly, which is undefined for NaN and
// for values outside the target range; an IntArg is filled through
// lua::checkedInt instead: the number truncated toward zero, clamped to the
// int range, then cast to T; NaN refused with a Lua error
// ("std::runtime_error: 'integer argument: number expected, got nan'"). Only
// numbers match it, as they match int, and overload lists show it as "int".
// It converts implicitly to T, so constructor<CheckedInt> reaches a
// constructor that takes int, and an enumeration parameter takes every value
// a script writes (the engine decides what an unknown value means).
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "script/ScriptPtr.h"
#include "script/bindings/Checked.h"

namespace lua {

template <class T>
struct IntArg {
    T value;
    operator T() const { return value; }
};

using CheckedInt = IntArg<int>;

namespace detail {
template <class T>
struct HasOwnConverter<IntArg<T>> : std::true_type {};
} // namespace detail

} // namespace lua

namespace luabind {

template <class T>
struct default_converter<lua::IntArg<T>> : native_converter_base<lua::IntArg<T>> {
    static int compute_score(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    lua::IntArg<T> from(lua_State* L, int index) {
        return {static_cast<T>(
            lua::checkedInt(static_cast<float>(lua_tonumber(L, index)), "integer argument"))};
    }
    void to(lua_State* L, lua::IntArg<T> v) { lua_pushinteger(L, static_cast<lua_Integer>(v.value)); }
};

template <class T>
struct default_converter<lua::IntArg<T> const&> : default_converter<lua::IntArg<T>> {};

namespace detail {
template <class T>
struct type_to_string<lua::IntArg<T>> {
    static void get(lua_State* L) { lua_pushliteral(L, "int"); }
};
} // namespace detail

} // namespace luabind
