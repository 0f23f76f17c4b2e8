#pragma once
// The `location` and `last_location` properties of the input events: a v2f
// that is a modifiable view (Views.h) of the event's own vector, not a copy.
// Writing x or y of the value read changes the event. Once the engine
// deletes the event (it retires events after their last frame), any use of
// the view raises the Lua error "attempt to use a location of a deleted
// <class>" instead of touching freed memory.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "engine/input/InputEvent.h"
#include "engine/math/Vector2.h"
#include "script/bindings/Views.h"

namespace lua {

// The property getter of the vector member `Field` of the event class `E`.
template <class E, Vector2<float> E::*Field>
luabind::object eventVector(E& event, lua_State* L) {
    return viewOf(L, event.*Field, false,
                  tieTo(event, "attempt to use a location of a deleted ",
                        event.getClassInfo()->name()));
}

} // namespace lua
