#pragma once
// bindVectorClass<E>(name): the script container class over std::vector<E>,
// one template for vectori, vectorf and the containers of the math vectors.
//
// Script view (0-based indices, elements always copied in and out):
//   ()  (container)     empty container; copy of another of the same class
//   size()               number of elements
//   at(i)                copy of element i; i is truncated toward zero, and an
//                        index below 0 or at or above size raises a Lua error
//                        ("std::logic_error: '<name>.at: index 3 out of range
//                        (size 3)'")
//   push_back(e)         appends a copy
//   clear()              removes all elements
//   values (read)        a new table holding the elements under keys 1 to n
//   values (write)       clears, then appends every value of the table in
//                        `next` order; a value that does not convert raises a
//                        Lua error and the elements converted before it stay;
//                        anything but a table raises before clearing
//   __tostring           "<name>{ " elements joined by ", " " }" (an empty
//                        container gives "<name>{  }")
//
// VectorElement<E> says how one element crosses: int and float are defined
// here (numbers only; ints through lua::checkedInt, written with std::ostream
// default formatting); class elements convert with luabind's own casts and
// need VectorElement<E>::text specialised before bindVectorClass<E> is
// instantiated (their own __tostring text).
//
// Include only in binding translation units (luabind is heavy to compile).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <luabind/luabind.hpp>

#include "script/bindings/Checked.h"
#include "script/bindings/CheckedInt.h"

namespace lua {

// A class element type (a math value class registered with luabind).
template <class E>
struct VectorElement {
    using Arg = const E&;
    static std::string text(const E& e);
    static bool fromLua(const luabind::object& value, E& out) {
        const auto converted = luabind::object_cast_nothrow<E>(value);
        if (!converted) return false;
        out = *converted;
        return true;
    }
};

namespace containers {
template <class N>
std::string streamText(N n) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << n;
    return out.str();
}
} // namespace containers

// int elements: numbers truncated toward zero, clamped to the int range; NaN
// does not convert.
template <>
struct VectorElement<int> {
    using Arg = CheckedInt;
    static std::string text(int e) { return containers::streamText(e); }
    static bool fromLua(const luabind::object& value, int& out) {
        if (luabind::type(value) != LUA_TNUMBER) return false;
        const float number = luabind::object_cast<float>(value);
        if (std::isnan(number)) return false;
        out = checkedInt(number, "vectori");
        return true;
    }
};

// float elements: numbers only (strings do not convert).
template <>
struct VectorElement<float> {
    using Arg = float;
    static std::string text(float e) { return containers::streamText(e); }
    static bool fromLua(const luabind::object& value, float& out) {
        if (luabind::type(value) != LUA_TNUMBER) return false;
        out = luabind::object_cast<float>(value);
        return true;
    }
};

namespace containers {

// The script name each container type was registered under (for texts).
template <class E>
std::string& vectorClassName() {
    static std::string name;
    return name;
}

// A table key as text for messages: numbers and strings as such, anything
// else by its type name.
inline std::string keyText(const luabind::object& key) {
    const int type = luabind::type(key);
    if (type == LUA_TNUMBER) {
        char number[32];
        std::snprintf(number, sizeof number, "%g",
                      static_cast<double>(luabind::object_cast<float>(key)));
        return number;
    }
    if (type == LUA_TSTRING) return "'" + luabind::object_cast<std::string>(key) + "'";
    return std::string("(") + lua_typename(key.interpreter(), type) + ")";
}

template <class E>
std::size_t vectorSize(const std::vector<E>& v) {
    return v.size();
}

template <class E>
E vectorAt(const std::vector<E>& v, float index) {
    const std::string what = vectorClassName<E>() + ".at";
    return v[checkedIndex(index, v.size(), what.c_str())];
}

template <class E>
void vectorPushBack(std::vector<E>& v, typename VectorElement<E>::Arg e) {
    v.push_back(e);
}

template <class E>
void vectorClear(std::vector<E>& v) {
    v.clear();
}

template <class E>
luabind::object vectorValues(const std::vector<E>& v, lua_State* L) {
    // The table's script value is taken last: a finaliser raising in a push
    // then leaves no C++ object behind.
    lua_createtable(L, static_cast<int>(std::min<std::size_t>(v.size(), 1u << 20)), 0);
    for (std::size_t i = 0; i < v.size(); ++i) {
        luabind::detail::convert_to_lua(L, v[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return table;
}

template <class E>
void setVectorValues(std::vector<E>& v, const luabind::object& table) {
    const std::string& name = vectorClassName<E>();
    if (luabind::type(table) != LUA_TTABLE)
        throw std::invalid_argument(name + ".values: table expected, got " +
                                    lua_typename(table.interpreter(), luabind::type(table)));
    v.clear();
    for (luabind::raw_iterator it(table), end; it != end; ++it) {
        E element{};
        if (!VectorElement<E>::fromLua(luabind::object(*it), element))
            throw std::invalid_argument(name + ".values: the value at key " + keyText(it.key()) +
                                        " does not convert to an element");
        v.push_back(element);
    }
}

template <class E>
std::string vectorText(const std::vector<E>& v) {
    std::string text = vectorClassName<E>() + "{ ";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) text += ", ";
        text += VectorElement<E>::text(v[i]);
    }
    return text + " }";
}

} // namespace containers

template <class E>
luabind::scope bindVectorClass(const char* name) {
    using V = std::vector<E>;
    containers::vectorClassName<E>() = name;
    return luabind::class_<V>(name)
        .def(luabind::constructor<>())
        .def(luabind::constructor<const V&>())
        .def("size", &containers::vectorSize<E>)
        .def("at", &containers::vectorAt<E>)
        .def("push_back", &containers::vectorPushBack<E>)
        .def("clear", &containers::vectorClear<E>)
        .property("values", &containers::vectorValues<E>, &containers::setVectorValues<E>)
        .def("__tostring", &containers::vectorText<E>);
}

} // namespace lua
