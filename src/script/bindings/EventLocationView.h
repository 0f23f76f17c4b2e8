#pragma once
// The `location` and `last_location` properties of the input events: a v2f
// that is a modifiable view of the event's own vector, not a copy. Writing
// x or y of the value read changes the event. The view holds the event's
// anchor, not the event: once the engine deletes the event (it retires
// events after their last frame), any use of the view raises the Lua error
// "attempt to use a location of a deleted <class>" instead of touching
// freed memory. A view cannot be adopted by anything.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "engine/input/InputEvent.h"
#include "engine/math/Vector2.h"

namespace lua {

// Pushes a view of `vector`, a member of `event`, as a v2f. A deleted (or
// dying) event raises "attempt to use a deleted <class>".
void pushEventVectorView(lua_State* L, const engine::input::InputEvent& event,
                         Vector2<float>& vector);

// The property getter of the vector member `Field` of the event class `E`.
template <class E, Vector2<float> E::*Field>
luabind::object eventVector(E& event, lua_State* L) {
    pushEventVectorView(L, event, event.*Field);
    luabind::object view(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return view;
}

} // namespace lua
