#include "script/InstanceOperators.h"

extern "C" {
#include <lauxlib.h>
}

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

namespace lua {

namespace {

using luabind::detail::get_instance;
using luabind::detail::object_rep;

// The operators whose luabind fallback raises.
const char* const kGuarded[] = {"__add", "__sub", "__mul",  "__div", "__mod",    "__pow",
                                "__lt",  "__le",  "__call", "__unm", "__concat", "__len"};

// Whether the value at `index` is an instance whose class defines the
// operator named by upvalue 2.
bool defines(lua_State* L, int index) {
    if (!get_instance(L, index)) return false;
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_gettable(L, index);
    const bool found = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return found;
}

// Upvalue 1: luabind's dispatcher; upvalue 2: the operator's name. No C++
// object is alive where this raises.
int guardedOperator(lua_State* L) {
    if (!defines(L, 1) && !defines(L, 2)) {
        object_rep* instance = get_instance(L, 1);
        if (!instance) instance = get_instance(L, 2);
        const char* name = lua_tostring(L, lua_upvalueindex(2));
        if (!instance) return luaL_error(L, "no %s operator for these operands", name);
        return luaL_error(L, "%sclass %s: no %s operator defined.",
                          instance->is_const() ? "const " : "", instance->crep()->name(), name);
    }
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

} // namespace

void guardInstanceOperators(lua_State* L) {
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_instance());
    for (const char* name : kGuarded) {
        lua_pushstring(L, name);
        lua_pushstring(L, name);
        lua_rawget(L, -3);
        lua_pushstring(L, name);
        lua_pushcclosure(L, guardedOperator, 2);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace lua
