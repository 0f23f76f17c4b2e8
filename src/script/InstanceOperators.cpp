#include "script/InstanceOperators.h"

extern "C" {
#include <lauxlib.h>
}

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

#include "script/LuaState.h"
#include "script/OwnedValue.h"
#include "script/bindings/MetamethodGuards.h"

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

// Reads object_rep's holder pointer, which luabind keeps private (an
// explicit instantiation may name a private member).
struct HolderMember {
    using type = luabind::detail::instance_holder* object_rep::*;
    friend type holderMember(HolderMember);
};
template <class Tag, typename Tag::type Member>
struct ExposeMember {
    friend typename Tag::type holderMember(Tag) { return Member; }
};
template struct ExposeMember<HolderMember, &object_rep::m_instance>;

// Whether `cls` is `base` or derives from it.
bool derivesFrom(const luabind::detail::class_rep* cls, const luabind::detail::class_rep* base) {
    // Class trees are shallow; the bound keeps a cycle from hanging.
    for (int depth = 0; cls && depth < 64; ++depth) {
        if (cls == base) return true;
        if (cls->bases().empty()) return false;
        if (cls->bases().size() > 1) {
            for (const luabind::detail::class_rep* other : cls->bases())
                if (derivesFrom(other, base)) return true;
            return false;
        }
        cls = cls->bases().front();
    }
    return false;
}

// Upvalue 1: luabind's __init; upvalue 2: the class_rep (light userdata).
// No C++ object is alive where this raises.
int guardedInit(lua_State* L) {
    const auto* cls =
        static_cast<const luabind::detail::class_rep*>(lua_touserdata(L, lua_upvalueindex(2)));
    object_rep* instance = lua_type(L, 1) == LUA_TUSERDATA ? get_instance(L, 1) : nullptr;
    if (!instance || !derivesFrom(instance->crep(), cls) || holdsObject(*instance))
        return luaL_error(L, "%s.__init: argument 1 must be a new instance of %s (got %s)",
                          cls->name(), cls->name(),
                          instance ? (holdsObject(*instance) ? "a constructed instance"
                                                             : "an instance of another class")
                                   : luaL_typename(L, 1));
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

// Whether the function at `index` is a guarded __init, or a closure over one
// (a quick constructor keeps the function it replaces as upvalue 1).
bool isGuarded(lua_State* L, int index) {
    if (lua_tocfunction(L, index) == guardedInit) return true;
    if (!lua_iscfunction(L, index) || !lua_getupvalue(L, index, 1)) return false;
    const bool guarded = lua_tocfunction(L, -1) == guardedInit;
    lua_pop(L, 1);
    return guarded;
}

// The instances' __gc: luabind's, but with the script's __finalize run under
// protection (luabind calls it unprotected, so its error escaped from
// whatever allocation ran the collector, and the instance's object was never
// destroyed). Its error is reported like any script error. The instance's
// table of values is moved to the registry before its object goes.
int guardedGc(lua_State* L) {
    object_rep* instance = static_cast<object_rep*>(lua_touserdata(L, 1));
    if (!instance) return 0;
    lua_pushcfunction(L, [](lua_State* L) {
        lua_pushliteral(L, "__finalize");
        lua_gettable(L, 1);
        if (lua_isnil(L, -1)) return 0;
        lua_pushvalue(L, 1);
        lua_call(L, 1, 0);
        return 0;
    });
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        reportError(message ? message : "__finalize: (error object is not a string)");
        lua_pop(L, 1);
    }
    // Values native code keeps in the instance's table of values outlive it.
    rescueOwnedValues(L, 1);
    instance->release_dependency_refs(L);
    instance->~object_rep();
    lua_pushnil(L);
    lua_setmetatable(L, 1);
    return 0;
}

// Guards the __init of the class table at the top of the stack (then pops
// the table).
void guardInit(lua_State* L, luabind::detail::class_rep* cls) {
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, "__init");
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1) && !isGuarded(L, -1)) {
        lua_pushlightuserdata(L, cls);
        lua_pushcclosure(L, guardedInit, 2);
        lua_pushliteral(L, "__init");
        lua_insert(L, -2);
        lua_rawset(L, -3);
    } else {
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace

bool holdsObject(const object_rep& instance) {
    return instance.*holderMember(HolderMember()) != nullptr;
}

void guardConstructors(lua_State* L) {
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry) return;
    for (const auto& entry : registry->get_classes()) {
        luabind::detail::class_rep* cls = entry.second;
        if (!cls) continue;
        // The class call reads __init from the class's table, scripts
        // (`Class.__init`) from its default table.
        cls->get_table(L);
        guardInit(L, cls);
        cls->get_default_table(L);
        guardInit(L, cls);
    }
}

void guardInstanceOperators(lua_State* L) {
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_instance());
    lua_pushliteral(L, "__gc");
    lua_pushcfunction(L, guardedGc);
    lua_rawset(L, -3);
    for (const char* name : kGuarded) {
        lua_pushstring(L, name);
        lua_pushstring(L, name);
        lua_rawget(L, -3);
        lua_pushstring(L, name);
        lua_pushcclosure(L, guardedOperator, 2);
        markSelfChecked(L, -1); // either operand may be the instance
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace lua
