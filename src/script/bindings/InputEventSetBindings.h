#pragma once
// The script class InputEventSet: the event set an input hook receives
// ("onInputEvents" of games and windows). No base, no constructor, no casts.
//
// What the script gets is its own copy of the stage's set, holding each
// event weakly: a set (or an iterator over it) kept past its frame never
// reaches an event the engine has deleted. Its one member:
//   all   an iterator function for the generic for ("for e in set.all do"):
//         the events in the set's order (ascending id, that is arrival),
//         each as its most-derived script class. Events deleted since the
//         set was made are passed over. Each read of `all` starts anew.

#include <memory>
#include <vector>

#include <luabind/scope.hpp>

#include "engine/WeakRef.h"
#include "engine/input/InputEventSet.h"

struct lua_State;

namespace lua {

// The value behind a script's InputEventSet. Copies share the (immutable)
// list of events.
class ScriptEventSet {
public:
    using Events = std::vector<engine::WeakRef<engine::input::InputEvent>>;

    explicit ScriptEventSet(const engine::input::InputEventSet& events);

    const std::shared_ptr<const Events>& events() const { return m_events; }

private:
    std::shared_ptr<const Events> m_events;
};

luabind::scope bindInputEventSet();

// Pushes a new script InputEventSet of `events` on `L`; nil when the class is
// not registered in this state. May throw std::exception (out of memory):
// call it outside any Lua call.
void pushInputEventSet(lua_State* L, const engine::input::InputEventSet& events);

} // namespace lua
