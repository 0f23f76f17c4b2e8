#pragma once
// The script colour classes, in registration order: coloru8
// (Color<unsigned char>), coloroffsetf (ColorOffset<float>) and colorf
// (Color<float>). Plain value classes running the engine's own colour code.
//
// Script-level rules on top of the engine's colours:
// - the numbers given to coloru8 (constructors and the r, g, b, a fields)
//   go through lua::checkedInt (truncated toward zero, clamped to the int
//   range, NaN refused with a Lua error); each channel then keeps the low
//   eight bits of that integer (256 gives 0, -1 gives 255);
// - __tostring texts: "coloru(%u, %u, %u, %u)" (sic: "coloru"),
//   "coloroffsetf(%g, %g, %g, %g)", "colorf(%g, %g, %g, %g)";
// - coloroffsetf has no __eq of its own (luabind compares identity).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindColorTypes();

} // namespace lua
