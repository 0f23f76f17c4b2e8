#include "script/bindings/InputEventSetBindings.h"

#include <exception>
#include <new>
#include <string>

extern "C" {
#include <lauxlib.h>
}
#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"
#include "script/ScriptPtr.h"

namespace lua {

ScriptEventSet::ScriptEventSet(const engine::input::InputEventSet& events) {
    auto list = std::make_shared<Events>();
    list->reserve(events.size());
    for (engine::input::InputEvent* event : events)
        list->emplace_back(event);
    m_events = std::move(list);
}

namespace {

// Metatable name of the iterators' state userdata.
const char* const kIteratorState = "zv.InputEventSet.iterator";

// The state of one walk over a set: the events and the next position.
struct IteratorState {
    std::shared_ptr<const ScriptEventSet::Events> events;
    std::size_t next = 0;
};

int destroyIteratorState(lua_State* L) {
    // The debug library reaches this finaliser too: only its own state.
    static_cast<IteratorState*>(luaL_checkudata(L, 1, kIteratorState))->~IteratorState();
    return 0;
}

// The iterator function: the next live event, or nothing at the end.
int nextEvent(lua_State* L) {
    auto* walk = static_cast<IteratorState*>(lua_touserdata(L, lua_upvalueindex(1)));
    {
        std::string failure;
        try {
            while (walk->events && walk->next < walk->events->size()) {
                engine::input::InputEvent* event = (*walk->events)[walk->next++].get();
                if (!event) continue;
                luabind::detail::convert_to_lua(L, static_cast<engine::class_base*>(event));
                return 1;
            }
            return 0;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        lua_pushstring(L, failure.c_str());
    }
    return lua_error(L); // outside every C++ frame with live destructors
}

// The `all` property: a new iterator function over `set`.
// Every allocation comes before the state is made or once its userdata has
// the finaliser that destroys it: a finaliser raising at one of them loses
// nothing.
luabind::object all(const ScriptEventSet& set, lua_State* L) {
    if (luaL_newmetatable(L, kIteratorState)) {
        lua_pushcfunction(L, destroyIteratorState);
        lua_setfield(L, -2, "__gc");
    }
    void* storage = lua_newuserdata(L, sizeof(IteratorState));
    new (storage) IteratorState{set.events(), 0};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, nextEvent, 1);
    luabind::object iterator(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return iterator;
}

} // namespace

luabind::scope bindInputEventSet() {
    return luabind::class_<ScriptEventSet>("InputEventSet").property("all", &all);
}

void pushInputEventSet(lua_State* L, const engine::input::InputEventSet& events) {
    luabind::detail::class_rep* cls =
        luabind::detail::get_pointee_class(L, static_cast<const ScriptEventSet*>(nullptr),
                                           luabind::detail::registered_class<ScriptEventSet>::id);
    if (!cls) {
        lua_pushnil(L);
        return;
    }
    ScriptEventSet* none = nullptr;
    detail::pushNewValue<std::unique_ptr<ScriptEventSet>>(
        L, none, [&events] { return std::make_unique<ScriptEventSet>(events); });
}

} // namespace lua
