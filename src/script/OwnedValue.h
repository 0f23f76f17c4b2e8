#pragma once
// Script values kept by the script value they were given to.
//
// A `lua` table, a window's callback, a script action's function and a
// game context's value are naturally written with a reference back to the
// object they are given to (`actor.lua = {me = actor}`, a callback that
// captures its window). Held through a registry reference, such a value
// keeps that object's script value reachable for good: a cycle the
// collector cannot see. Given to an object's own script value, the value is
// kept instead in a table of values stored in that script value's own table
// (its environment, where luabind keeps the fields a script sets on it), so
// the collector traces the value through its owner and frees the cycle with
// it.
//
// Native code reaches a table of values through a weak table of the
// registry. When its owner is finalised, the table moves to a registry
// reference reserved when the table was made (the move allocates nothing),
// so values native code still holds read as before: those of an object the
// engine keeps after its script value was collected, copies held elsewhere.
// The last value kept in a table releases that reference.

extern "C" {
#include <lua.h>
}

#include "engine/ScriptValue.h"

namespace lua {

// Keeps the value at `valueIndex` of `L` in the table of values of the
// luabind instance at `ownerIndex` (made first when it has none); nil gives
// an empty value. Runs its allocations under protection: an error raised
// there (by a finaliser) is thrown as luabind::error, its value on top of
// `L`'s stack, which ends a bound function as a Lua error.
engine::ScriptValue makeOwnedValue(lua_State* L, int ownerIndex, int valueIndex);

// The value at `index` of `L`, given to a constructor or a property setter
// of the instance at argument 1: kept by that instance when it is the script
// value that owns its object (lua::isOwnScriptValue), otherwise through a
// registry reference (lua::makeValue). Throws as makeOwnedValue.
engine::ScriptValue makeArgumentValue(lua_State* L, int index);

// The instance at `index` of `L` is being finalised: when it has a table of
// values, the table moves to its reserved registry reference. Allocates
// nothing.
void rescueOwnedValues(lua_State* L, int index);

// Pushes the own table of the instance at `index` of `L` (where its fields
// live), made first as luabind does when a script sets a field of the
// instance, while the instance still shares its class's table. Allocates:
// call it under protection.
void pushOwnTable(lua_State* L, int index);

} // namespace lua
