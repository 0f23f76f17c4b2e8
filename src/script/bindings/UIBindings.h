#pragma once
// The script classes of the UI widgets, in registration order:
// - Anchor (engine::Anchor; a value, no base, no casts): Anchor() (both
//   points Anchor.Anchor_Unknown, offset (0, 0, 0): no layout) and
//   Anchor(local_anchor, owner_anchor, offset v3f); local_anchor and
//   owner_anchor (numbers: the constants Anchor.Anchor_TL 0 .. Anchor_BR 8,
//   Anchor_Unknown 9; written truncated toward zero, NaN raises); offset (a
//   modifiable v3f view of the anchor's own vector: changing its x changes
//   the anchor; writing copies). __eq: the same anchor object.
// - Window (base SpriteActor, constructor without arguments): anchor and the
//   callbacks on_enter, on_hover, on_exit, on_press, on_release (any script
//   value, nil when unset; only a function is ever called, with the window).
// - Dialog, Button (base Window, constructors without arguments; no members
//   of their own).
// - Label (base Window, constructor without arguments): text (string; a
//   different text renders again, the same text does nothing) and format.
// Each widget class also has fast_cast / exact_cast (see BindClass.h).
//
// Window.anchor and Label.format: writing copies a whole Anchor / TextFormat
// into the widget (a label renders its text again). Reading gives a
// read-only view of the widget's own value, not a copy: it follows later
// assignments; assigning local_anchor, owner_anchor or offset through it, or
// any property of the style, raises "No matching overload found" - but the
// x, y and z of the anchor's offset read through it can be changed, which
// moves the window at its next tick. A view keeps the widget's script value
// alive; once the engine has deleted the widget, using the view (or a value
// read from it) raises "attempt to use the anchor of a deleted Window" /
// "attempt to use the format of a deleted Label".
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindUI();

} // namespace lua
