#pragma once
// Script view of the 2-D box types: the global value classes "Box", "AABB"
// and "OBB2D", in that order. They are plain values owned by Lua, without a
// base class or casts: an AABB is not a Box to scripts, so a Box method given
// an AABB raises "No matching overload found, candidates:".
//
// Box's `size` and `center` read as the box's own vectors: writing their x or
// y changes the box, and such a vector keeps its box alive. AABB's vectors
// (`size`, `center`, `bl`, `tr`) read as copies.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindGeometry();

} // namespace lua
