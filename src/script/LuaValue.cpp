/*
 * Anchors Lua values in the registry of the current state and gives them to native code as
 * engine::ScriptValue handles. Each handle records the generation it was made in;
 * retireStateValues bumps that generation, so older handles push nil and never call luaL_unref on
 * a state that is gone.
 */
#include "script/LuaValue.h"

#include <memory>

extern "C" {
#include <lauxlib.h>
}

#include "script/LuaState.h"

namespace lua {

namespace {

// Starts at 1 so a live generation never equals the 0 that stateGeneration returns when there is
// no state.
uint32_t g_generation = 1;

// A value held through a registry reference.
class RegistryValue final : public LuaValue {
public:
    RegistryValue(int reference, uint32_t generation)
        : m_reference(reference), m_generation(generation) {}
    // Releases the registry reference when its state is still current.
    ~RegistryValue() override;

    bool isLive() const override;
    void push(lua_State* L) const override;

private:
    int m_reference;
    uint32_t m_generation;
};

} // namespace

void retireStateValues() {
    ++g_generation;
}

uint32_t stateGeneration() {
    return state ? g_generation : 0;
}

RegistryValue::~RegistryValue() {
    if (isLive()) luaL_unref(state, LUA_REGISTRYINDEX, m_reference);
}

bool RegistryValue::isLive() const {
    return state && m_generation == g_generation;
}

void RegistryValue::push(lua_State* L) const {
    if (isLive())
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_reference);
    else
        lua_pushnil(L);
}

engine::ScriptValue makeValue(lua_State* L, int index) {
    if (!state || !L || lua_isnil(L, index)) return engine::ScriptValue();
    lua_pushvalue(L, index);
    if (L != state) {
        if (!lua_checkstack(state, 1)) {
            // Drops the copy pushed on `L`, leaving its stack as it was.
            lua_pop(L, 1);
            return engine::ScriptValue();
        }
        // The reference is taken on the main thread, so the value stays anchored after the
        // coroutine `L` ends.
        lua_xmove(L, state, 1);
    }
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return engine::ScriptValue(std::make_shared<RegistryValue>(reference, g_generation));
}

void pushValue(lua_State* L, const engine::ScriptValue& value) {
    // Handles made by another layer fail this cast and push nil.
    const auto* handle = dynamic_cast<const LuaValue*>(value.handle());
    if (handle)
        handle->push(L);
    else
        lua_pushnil(L);
}

} // namespace lua
