#pragma once
// The math half of the core script modules, registered in this order: the
// vector classes and their containers (v2i, vectorv2i, v2f, vectorv2f, v3f,
// vectorv3f, v4f, vectorv4f), m4f, the colours (coloru8, coloroffsetf,
// colorf), the namespaces timer and dbg, and the global functions:
//
// project(a, b), reflect(v, n)   for v2i, v2f or v3f pairs; the result has
//                                the arguments' type
// reprojectf(x, a0, a1, b0, b1), lerpf(t, a, b), smoothf(t, a, b),
// clampf(v, min, max)            numbers
// clampi(v, min, max)            integers through lua::checkedInt (NaN
//                                raises a Lua error)
//
// Operators take the class object on the left only (2 * v raises "No
// matching overload found, candidates:").

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindMath();

} // namespace lua
