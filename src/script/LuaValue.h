#pragma once
// Script values kept by native code (`lua` tables, callbacks): a reference
// in the registry of the current state, always anchored on the main thread
// so a value captured inside a coroutine outlives that coroutine. A value
// whose state has been replaced or closed reads nil and releases nothing.

#include <cstdint>

extern "C" {
#include <lua.h>
}

#include "engine/ScriptValue.h"

namespace lua {

class LuaValue : public engine::ScriptValue::Handle {
public:
    LuaValue(int reference, uint32_t generation)
        : m_reference(reference), m_generation(generation) {}
    // Releases the registry reference when its state is still current.
    ~LuaValue() override;
    LuaValue(const LuaValue&) = delete;
    LuaValue& operator=(const LuaValue&) = delete;

    // True while the state the value was anchored in is current.
    bool isLive() const;
    // Pushes the value on `L` (a thread of the current state); nil when not live.
    void push(lua_State* L) const;

private:
    int m_reference;
    uint32_t m_generation;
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
