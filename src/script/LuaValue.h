#pragma once
// Script values kept by native code (`lua` tables, callbacks). A value is
// anchored in one of two ways:
//  - a registry reference of the current state (makeValue), always anchored
//    on the main thread so a value captured inside a coroutine outlives that
//    coroutine;
//  - the table of values of the script value it was given to (OwnedValue.h),
//    so that a value referring back to that script value forms a cycle the
//    collector sees.
// A value whose state has been replaced or closed reads nil and releases
// nothing.

#include <cstdint>

extern "C" {
#include <lua.h>
}

#include "engine/ScriptValue.h"

namespace lua {

class LuaValue : public engine::ScriptValue::Handle {
public:
    LuaValue() = default;
    LuaValue(const LuaValue&) = delete;
    LuaValue& operator=(const LuaValue&) = delete;

    // True while the state the value was anchored in is current.
    virtual bool isLive() const = 0;
    // Pushes the value on `L` (a thread of the current state); nil when not
    // live. Allocates nothing in Lua.
    virtual void push(lua_State* L) const = 0;
};

// Anchors the value at `index` of `L` (the main thread or any coroutine of
// the current state) on the main thread. Nil (or no current state) gives an
// empty value.
engine::ScriptValue makeValue(lua_State* L, int index);

// Pushes `value` on `L`: nil for an empty value, a value of a retired state
// or a value that no Lua layer made.
void pushValue(lua_State* L, const engine::ScriptValue& value);

// Retires every value of the current state (it is being closed or replaced).
void retireStateValues();

// Identifies the current state among all states the process has had (it
// changes whenever retireStateValues runs); 0 when there is no state.
uint32_t stateGeneration();

} // namespace lua
