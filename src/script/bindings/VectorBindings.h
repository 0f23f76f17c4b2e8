#pragma once
// The script classes of the math vectors and their containers, in
// registration order: v2i, vectorv2i, v2f, vectorv2f, v3f, vectorv3f, v4f,
// vectorv4f. Plain value classes (no base, no casts), copied whenever they
// cross between Lua and the engine; each method runs the engine's own
// Vector2/3/4 code.
//
// Script-level rules on top of the engine's arithmetic:
// - every int parameter of v2i (constructors, x and y, toLength, rotated,
//   the number operand of * and /) goes through lua::checkedInt: truncated
//   toward zero, clamped to the int range, NaN refused with a Lua error;
// - v2i / v2i with a zero component in the divisor and v2i / 0 raise the Lua
//   error "division by zero" (the engine's own integer division gives 0
//   components instead);
// - __tostring texts: "v2i(%i, %i)", "v2f(%g, %g)", "v3f(%g, %g, %g)",
//   "v4f(%g, %g, %g, %g)".

#include <luabind/scope.hpp>

struct lua_State;

namespace lua {

luabind::scope bindVectorTypes();

// After bindVectorTypes is registered in `L`: quick paths (FastMembers.h)
// for the constructors of v2f and v3f from numbers.
void quickenVectorTypes(lua_State* L);

} // namespace lua
