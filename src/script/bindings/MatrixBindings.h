#pragma once
// The script class m4f (Matrix4<float>). It has no constructor: scripts get
// matrices from the static factories (createIdentity, createOrtho, ...) and
// from the operations that return one. Every member runs the engine's own
// Matrix4 code.
//
// Script-level rules on top of the engine's matrix:
// - getRow, getCol, setRow and setCol take an index truncated toward zero;
//   anything outside 0..3 (or NaN) raises a Lua error
//   ("std::logic_error: 'm4f.getRow: index 4 out of range (size 4)'") rather
//   than reading zeros or writing nothing;
// - __tostring prints the four columns as bracketed groups:
//   "m4f([e0, e4, e8, e12], [e1, e5, e9, e13], ...)" with %g.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindMatrixType();

} // namespace lua
