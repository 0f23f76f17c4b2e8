#pragma once
// The input classes as scripts see them, registered in this order (each
// after its base): InputEvent, NormalizedScreenLocationEvent, TouchEvent,
// MouseEvent, ScrollWheelEvent, KeyEvent, KeyModifierState, InputEventSet
// (InputEventSetBindings.h). Scripts never construct events: they meet
// them in the "onInputEvents" hooks. Enumeration values and enumeration-typed
// properties are plain numbers; properties are read-only except `eaten` and
// `lua`.
//
// Lifetime: the engine deletes an event after the frame that retires it. A
// script may keep one longer; using it then (or a location read from it)
// raises "attempt to use a deleted <class>".
//
// Masks: hasModifier(mask) takes a number (truncated to an integer, NaN
// refused with a Lua error, out-of-range values clamped; negative values
// keep their two's-complement bits). hasModifiers(t) walks the values of t
// in pairs order and stops at the first failing mask; a value that is not a
// number raises "hasModifiers: mask expected, got <type>" when reached.
// An argument that is not a table raises "No matching overload found".

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindInput();

} // namespace lua
