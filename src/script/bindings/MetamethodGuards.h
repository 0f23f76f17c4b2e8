#pragma once
// Metamethods that refuse a foreign self.
//
// luabind's metamethods trust Lua to call them with their own kind of value:
// an instance for those of the instances' metatable, a class for those of
// the classes' metatables. Through the debug library a script can call them with anything:
// `debug.getmetatable(ActorBase()).__index({}, 'location')` read a table as
// an instance, `debug.getmetatable(ActorBase()).__gc(newproxy(false))`
// destroyed a proxy as one. Guarded, every metamethod of those metatables
// checks its self first and otherwise raises
//   "<metamethod>: argument 1 must be <kind> (got <type>)"
// Self is argument 1, or for the arithmetic, concatenation and order
// operators argument 1 or 2 (Lua hands `1 + v` to the instance's __add with
// the number first). A value is of a kind when it is a userdata whose
// metatable is one of that kind's metatables (for instances: luabind's
// instance metatable and the quick paths' quiet one, FastMembers.h).
//
// The check reads the value's type and metatable in place, and the function
// behind it is called directly (no Lua call: the guard carries that
// function's upvalues as its own first ones), so a guarded metamethod costs
// a few loads more than the bare one.
//
// Metamethods of our own that check their self themselves (the quick paths,
// the operator guards of InstanceOperators.h) are marked with
// markSelfChecked and left as they are; a Lua function a script put into a
// metatable is its own business and is left too.
//
// Include only in binding translation units.

extern "C" {
#include <lua.h>
}

namespace lua {

// Guards every C function under a "__" key of the instances' metatable, the
// quiet one and both class metatables of `L`, except those marked and those guarded already: call
// it after the registrations (again after more; what is guarded stays as it is). Without a luabind
// registry: nothing.
void guardMetamethods(lua_State* L);

// Marks the function at `index` as one that checks its self itself.
void markSelfChecked(lua_State* L, int index);

// Whether argument `argument` (1 or 2) of the running C function is a
// userdata whose metatable is `a` or `b` (identities, lua_topointer), read
// in place.
bool argumentHasMetatable(lua_State* L, int argument, const void* a, const void* b);

// Raises "<metamethod>: argument 1 must be <kind> (got <type of argument 1>)".
int refuseSelf(lua_State* L, const char* metamethod, const char* kind);

} // namespace lua
