#pragma once
// The script class TextFormat (engine::TextFormat, a text style; no base, no
// casts). A value: a constructed style belongs to the script, and assigning
// it anywhere (a label's format) copies it.
//
// - TextFormat(font, size, colorf): the font text is parsed as a URI
//   ("font://HelveticaNeue"); sizes below 5 (and NaN) give 5. No
//   constructor without arguments.
// - __tostring: "TextFormat"; __eq: the same style object.
// - font (URI), text_color, shadow_color, fill_color, outline_color (colorf)
//   and shadow_offset (v2f): reading gives a read-only view of the style's
//   own value, not a copy (it shows later changes; assigning its components
//   raises "No matching overload found"); writing copies. A view keeps a
//   script-owned style alive. The one exception: the font of a style that
//   lives in an engine object (a label's format) reads as a copy.
// - text_size (writing below 5 stores 5), extra_text_spacing,
//   shadow_blur_amount, outline_size, width_constraint: numbers.
// - has_shadow, hasFillColor, has_outline, has_width_constraint (true when
//   width_constraint > 0): read-only booleans.
// - Writing shadow_color, shadow_offset or shadow_blur_amount switches the
//   shadow on, fill_color the background fill, outline_size or
//   outline_color the outline. removeShadow() switches the shadow off and
//   keeps its values; fill and outline stay on for the style's life.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindTextFormat();

} // namespace lua
