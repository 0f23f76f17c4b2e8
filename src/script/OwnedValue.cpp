#include "script/OwnedValue.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
}
#include <luabind/error.hpp>

#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/ScriptPtr.h"

// Lua's object layout, included last (its macros have plain names): only
// OwnedValue::push reads through it, the lookups of a value on the hot path
// of every call into a hook.
extern "C" {
#include <internal/lobject.h>
#include <internal/lstate.h>
#include <internal/ltable.h>
}

namespace lua {

namespace {

// Key of an instance's table of values in its own table.
char g_valuesKey;
// A table of values keeps its number under this key (its values use 1 up).
constexpr int kNumberKey = 0;

class Home;

// The tables of values of the current state: the registry reference of the
// weak table that maps each table's number to the table, the native side of
// each by its number, the free numbers and the free reserved registry
// references (each holds false while free, so that its key stays in the
// registry).
struct Homes {
    uint32_t generation = 0;
    int tables = LUA_NOREF;
    std::vector<Home*> byNumber = std::vector<Home*>(1, nullptr); // 0 is no number
    std::vector<uint32_t> freeNumbers;
    std::vector<int> freeAnchors;
};

// Never destroyed: values are released after static destruction has begun.
Homes* const g_homes = new Homes();

Homes& homesOf(uint32_t generation) {
    if (g_homes->generation != generation) {
        *g_homes = Homes();
        g_homes->generation = generation;
    }
    return *g_homes;
}

// Pushes the weak table of tables of values of the current state (call only
// while a value of it is live), or nil.
void pushTables(lua_State* L) {
    if (g_homes->tables > 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, g_homes->tables);
    else
        lua_pushnil(L);
}

// The native side of one table of values, shared by the values kept in it.
class Home : public std::enable_shared_from_this<Home> {
public:
    Home(uint32_t number, int anchor, uint32_t generation)
        : m_number(number), m_anchor(anchor), m_generation(generation) {}
    ~Home();
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    bool isLive() const { return state && m_generation == stateGeneration(); }
    uint32_t number() const { return m_number; }
    int anchor() const { return m_anchor; }

    // A free key of the table (no allocation while one was freed before).
    int takeKey() {
        if (!m_freeKeys.empty()) {
            const int key = m_freeKeys.back();
            m_freeKeys.pop_back();
            return key;
        }
        return m_nextKey < std::numeric_limits<int>::max() ? m_nextKey++ : 0;
    }
    void freeKey(int key) { m_freeKeys.push_back(key); }

private:
    uint32_t m_number;
    int m_anchor;
    uint32_t m_generation;
    int m_nextKey = 1;
    std::vector<int> m_freeKeys;
};

// Pushes the table of values numbered `number`, or nil.
void pushTable(lua_State* L, uint32_t number) {
    pushTables(L);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, static_cast<int>(number));
        lua_replace(L, -2);
    }
}

// Sets `table[key] = nil` when the entry holds a value (its key then exists:
// nothing is allocated).
void clearEntry(lua_State* L, int table, int key) {
    lua_rawgeti(L, table, key);
    const bool held = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!held) return;
    lua_pushnil(L);
    lua_rawseti(L, table, key);
}

Home::~Home() {
    if (!isLive()) return;
    Homes& homes = homesOf(m_generation);
    if (m_number < homes.byNumber.size() && homes.byNumber[m_number] == this) {
        homes.byNumber[m_number] = nullptr;
        homes.freeNumbers.push_back(m_number);
    }
    lua_State* L = state;
    if (!lua_checkstack(L, 3)) return;
    pushTable(L, m_number);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, kNumberKey);
        const bool ours = lua_tointeger(L, -1) == static_cast<lua_Integer>(m_number);
        lua_pop(L, 1);
        if (ours) clearEntry(L, lua_gettop(L), kNumberKey);
    }
    lua_pop(L, 1);
    pushTables(L);
    if (lua_istable(L, -1)) clearEntry(L, lua_gettop(L), static_cast<int>(m_number));
    lua_pop(L, 1);
    lua_pushboolean(L, false);
    lua_rawseti(L, LUA_REGISTRYINDEX, m_anchor);
    homes.freeAnchors.push_back(m_anchor);
}

// A value kept in a table of values under its own key.
class OwnedValue final : public LuaValue {
public:
    OwnedValue(std::shared_ptr<Home> home, int key) : m_home(std::move(home)), m_key(key) {}
    ~OwnedValue() override;

    bool isLive() const override { return m_home->isLive(); }
    void push(lua_State* L) const override;

private:
    std::shared_ptr<Home> m_home;
    int m_key;
};

OwnedValue::~OwnedValue() {
    if (!isLive() || !lua_checkstack(state, 2)) return;
    lua_State* L = state;
    pushTable(L, m_home->number());
    if (lua_istable(L, -1)) clearEntry(L, lua_gettop(L), m_key);
    lua_pop(L, 1);
    m_home->freeKey(m_key);
}

void OwnedValue::push(lua_State* L) const {
    // As lua_rawgeti three times (the weak table, the table of values, the
    // value), without the intermediate pushes.
    const TValue* value = luaO_nilobject;
    if (isLive() && g_homes->tables > 0) {
        const TValue* tables = luaH_getnum(hvalue(registry(L)), g_homes->tables);
        if (ttistable(tables)) {
            const TValue* table =
                luaH_getnum(hvalue(tables), static_cast<int>(m_home->number()));
            if (ttistable(table)) value = luaH_getnum(hvalue(table), m_key);
        }
    }
    setobj2s(L, L->top, value);
    ++L->top;
}

// The live native side of the table of values at `index`, or null.
Home* homeOf(lua_State* L, int index) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_rawgeti(L, index, kNumberKey);
    const lua_Integer number = lua_isnumber(L, -1) ? lua_tointeger(L, -1) : 0;
    lua_pop(L, 1);
    Homes& homes = homesOf(stateGeneration());
    if (number <= 0 || static_cast<uint64_t>(number) >= homes.byNumber.size()) return nullptr;
    Home* home = homes.byNumber[static_cast<size_t>(number)];
    if (!home) return nullptr;
    // A script may have copied the number into another table.
    pushTable(L, home->number());
    const bool same = lua_rawequal(L, -1, index) != 0;
    lua_pop(L, 1);
    return same ? home : nullptr;
}

// What the protected part of makeOwnedValue found and made. Plain data:
// the part may end by a Lua error.
struct Making {
    uint32_t generation;
    Home* home = nullptr; // the table's native side, when it had one
    uint32_t number = 0;  // else the new table's number
    int anchor = LUA_NOREF;
    int key = 0;
};

// Slot 1 the owner, slot 2 the value.
int keep(lua_State* L, void* data) {
    auto& making = *static_cast<Making*>(data);
    pushOwnTable(L, 1);
    lua_pushlightuserdata(L, &g_valuesKey);
    lua_rawget(L, -2);
    making.home = lua_istable(L, -1) ? homeOf(L, -1) : nullptr;
    if (!making.home) {
        // A new table: one left by values all released, or whose number a
        // script rewrote, may still hold keys of another one.
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &g_valuesKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    const int table = lua_gettop(L);
    if (making.home) {
        making.key = making.home->takeKey();
    } else {
        // Room for it was made before the call: nothing allocates here.
        Homes& homes = homesOf(making.generation);
        if (!homes.freeNumbers.empty()) {
            making.number = homes.freeNumbers.back();
            homes.freeNumbers.pop_back();
        } else if (homes.byNumber.size() < static_cast<size_t>(std::numeric_limits<int>::max())) {
            making.number = static_cast<uint32_t>(homes.byNumber.size());
            homes.byNumber.push_back(nullptr);
        }
        if (making.number == 0) return luaL_error(L, "too many tables of script values");
        if (!homes.freeAnchors.empty()) {
            making.anchor = homes.freeAnchors.back();
            homes.freeAnchors.pop_back();
        } else {
            lua_pushboolean(L, false);
            making.anchor = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        pushTables(L);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_createtable(L, 0, 1);
            lua_pushliteral(L, "v");
            lua_setfield(L, -2, "__mode");
            lua_setmetatable(L, -2);
            lua_pushvalue(L, -1);
            const int tables = luaL_ref(L, LUA_REGISTRYINDEX);
            if (tables > 0) homesOf(making.generation).tables = tables;
        }
        lua_pushvalue(L, table);
        lua_rawseti(L, -2, static_cast<int>(making.number));
        lua_pop(L, 1);
        lua_pushinteger(L, static_cast<lua_Integer>(making.number));
        lua_rawseti(L, table, kNumberKey);
        making.key = 1;
    }
    if (making.key == 0) return luaL_error(L, "too many script values in one table");
    lua_pushvalue(L, 2);
    lua_rawseti(L, table, making.key);
    return 0;
}

} // namespace

void pushOwnTable(lua_State* L, int index) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_getfenv(L, index);
    if (lua_getmetatable(L, -1)) {
        lua_pop(L, 1); // already its own: the class's table is its metatable
        return;
    }
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfenv(L, index);
    lua_remove(L, -2);
}

engine::ScriptValue makeOwnedValue(lua_State* L, int ownerIndex, int valueIndex) {
    if (!state || !L || lua_isnil(L, valueIndex)) return engine::ScriptValue();
    if (lua_type(L, ownerIndex) != LUA_TUSERDATA) return makeValue(L, valueIndex);
    ownerIndex = ownerIndex < 0 ? lua_gettop(L) + ownerIndex + 1 : ownerIndex;
    valueIndex = valueIndex < 0 ? lua_gettop(L) + valueIndex + 1 : valueIndex;
    Making making{stateGeneration()};
    homesOf(making.generation).byNumber.reserve(homesOf(making.generation).byNumber.size() + 1);
    lua_pushvalue(L, ownerIndex);
    lua_pushvalue(L, valueIndex);
    const int status = pushProtected(L, &keep, &making, 2);
    Homes& homes = homesOf(making.generation);
    if (status != 0) {
        // Give back what the part took before it failed; a number it left in
        // the table or in the weak table matches no native side.
        if (making.home && making.key != 0) making.home->freeKey(making.key);
        if (making.number != 0) homes.freeNumbers.push_back(making.number);
        if (making.anchor != LUA_NOREF && making.anchor != LUA_REFNIL)
            homes.freeAnchors.push_back(making.anchor);
        throw luabind::error(L);
    }
    lua_pop(L, 1);
    std::shared_ptr<Home> home;
    if (making.home) {
        home = making.home->shared_from_this();
    } else {
        home = std::make_shared<Home>(making.number, making.anchor, making.generation);
        homes.byNumber[making.number] = home.get();
        home->takeKey(); // the first key, which the part used
    }
    return engine::ScriptValue(std::make_shared<OwnedValue>(std::move(home), making.key));
}

engine::ScriptValue makeArgumentValue(lua_State* L, int index) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (index != 1 && !lua_isnil(L, index) && isOwnScriptValue(L, 1))
        return makeOwnedValue(L, 1, index);
    return makeValue(L, index);
}

void rescueOwnedValues(lua_State* L, int index) {
    if (!state || lua_type(L, index) != LUA_TUSERDATA || !lua_checkstack(L, 4)) return;
    const int top = lua_gettop(L);
    lua_getfenv(L, index);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, &g_valuesKey);
        lua_rawget(L, -2);
        if (lua_istable(L, -1))
            if (Home* home = homeOf(L, -1)) {
                lua_pushvalue(L, -1);
                lua_rawseti(L, LUA_REGISTRYINDEX, home->anchor());
            }
    }
    lua_settop(L, top);
}

} // namespace lua
