#include "script/bindings/MetamethodGuards.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
}

#include <luabind/detail/class_registry.hpp>

#include "script/bindings/FastMembers.h"

// Lua's object layout, included last (its macros have plain names): only
// reads go through it.
extern "C" {
#include <internal/lobject.h>
#include <internal/lstate.h>
}

namespace lua {

namespace {

// Registry key of the table (weak keys) of functions marked self-checked.
char markedKey = 0;

// A guard's own upvalues, after the guarded function's: the function, the
// kind's two metatables, the metamethod's name, the kind's text (light
// userdata to a static string), and whether argument 2 may be the self.
enum GuardUpvalue : int {
    kFunction,
    kFirstMetatable,
    kSecondMetatable,
    kName,
    kKind,
    kEither,
    kGuardUpvalues
};

// The binary operators whose self may be either operand.
const char* const kEitherOperand[] = {"__add", "__sub", "__mul", "__div",   "__mod",
                                      "__pow", "__lt",  "__le",  "__concat"};

bool eitherOperand(const char* name) {
    for (const char* operand : kEitherOperand)
        if (std::strcmp(name, operand) == 0) return true;
    return false;
}

int guardedMetamethod(lua_State* L) {
    const CClosure& running = curr_func(L)->c;
    const int own = running.nupvalues - kGuardUpvalues;
    const TValue* guard = &running.upvalue[own];
    const void* first = hvalue(guard + kFirstMetatable);
    const void* second = hvalue(guard + kSecondMetatable);
    if (!argumentHasMetatable(L, 1, first, second) &&
        !(bvalue(guard + kEither) && argumentHasMetatable(L, 2, first, second)))
        return refuseSelf(L, svalue(guard + kName),
                          static_cast<const char*>(pvalue(guard + kKind)));
    // The guarded function finds its upvalues at 1.. own, where it left them.
    return clvalue(guard + kFunction)->c.f(L);
}

bool isMarked(lua_State* L, int function, int marked) {
    lua_pushvalue(L, function);
    lua_rawget(L, marked);
    const bool found = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return found;
}

// Pushes the guard of the C function at `function`, stored under `name`
// in a metatable of the kind whose metatables are at `first` and `second`.
void pushGuard(lua_State* L, int function, const char* name, int first, int second,
               const char* kind) {
    int own = 0;
    while (lua_getupvalue(L, function, own + 1))
        ++own;
    luaL_checkstack(L, kGuardUpvalues + 2, "metamethod guards");
    lua_pushvalue(L, function);
    lua_pushvalue(L, first);
    lua_pushvalue(L, second);
    lua_pushstring(L, name);
    lua_pushlightuserdata(L, const_cast<char*>(kind));
    lua_pushboolean(L, eitherOperand(name));
    lua_pushcclosure(L, &guardedMetamethod, own + kGuardUpvalues);
    lua_getfenv(L, function);
    lua_setfenv(L, -2);
}

// Guards the metamethods of the metatable at `metatable` (see
// guardMetamethods). `guards` maps each function guarded in this pass to
// its guard, so that metatables sharing a function (an instance's __eq in
// the instances' and the quiet metatable: Lua calls __eq only when both
// operands have the same one) share its guard too.
void guardTable(lua_State* L, int metatable, int first, int second, const char* kind, int marked,
                int guards) {
    if (!lua_istable(L, metatable)) return;
    lua_pushnil(L);
    while (lua_next(L, metatable)) {
        const int value = lua_gettop(L);
        const bool candidate =
            lua_type(L, value - 1) == LUA_TSTRING &&
            std::strncmp(lua_tostring(L, value - 1), "__", 2) == 0 && lua_iscfunction(L, value) &&
            lua_tocfunction(L, value) != &guardedMetamethod && !isMarked(L, value, marked);
        if (candidate) {
            lua_pushvalue(L, value);
            lua_rawget(L, guards);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                pushGuard(L, value, lua_tostring(L, value - 1), first, second, kind);
                lua_pushvalue(L, value);
                lua_pushvalue(L, -2);
                lua_rawset(L, guards);
            }
            lua_pushvalue(L, value - 1);
            lua_insert(L, -2);
            lua_rawset(L, metatable); // an existing key: the walk goes on
        }
        lua_settop(L, value - 1);
    }
}

// Pushes the table of marked functions, made on first use.
void pushMarked(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &markedKey);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &markedKey);
}

const char kInstance[] = "an instance";
const char kClass[] = "a class";

} // namespace

bool argumentHasMetatable(lua_State* L, int argument, const void* a, const void* b) {
    const TValue* value = L->base + (argument - 1);
    if (value >= L->top || !ttisuserdata(value)) return false;
    const void* metatable = uvalue(value)->metatable;
    return metatable && (metatable == a || metatable == b);
}

int refuseSelf(lua_State* L, const char* metamethod, const char* kind) {
    return luaL_error(L, "%s: argument 1 must be %s (got %s)", metamethod, kind,
                      luaL_typename(L, 1));
}

void markSelfChecked(lua_State* L, int index) {
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    pushMarked(L);
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void guardMetamethods(lua_State* L) {
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry) return;
    const int top = lua_gettop(L);
    pushMarked(L);
    const int marked = top + 1;
    lua_newtable(L);
    const int guards = top + 2;
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_instance());
    fast::pushQuietMetatable(L);
    const int instances = top + 3;
    const int quiet = top + 4;
    guardTable(L, instances, instances, quiet, kInstance, marked, guards);
    guardTable(L, quiet, instances, quiet, kInstance, marked, guards);
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_class());
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->lua_class());
    const int cppClasses = top + 5;
    const int luaClasses = top + 6;
    guardTable(L, cppClasses, cppClasses, luaClasses, kClass, marked, guards);
    guardTable(L, luaClasses, cppClasses, luaClasses, kClass, marked, guards);
    lua_settop(L, top);
}

} // namespace lua
