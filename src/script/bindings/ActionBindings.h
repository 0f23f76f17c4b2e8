#pragma once
// Script view of the actions: the 29 global action classes, each declared
// with lua::bindClass (so each has Name.fast_cast and Name.exact_cast),
// bases before the classes derived from them.
//
// Ownership: an action made by a script constructor belongs to the script
// (collected with its last script value) until an adopting call hands it to
// the engine: ContainerAction's addAction here, ActorBase's addAction
// elsewhere. Adopting calls raise a Lua error instead of adopting an action
// that already has an owner, or a container into itself or one of the
// containers that hold it; nil is ignored.
//
// Constructor numbers that become integers (a loop count, a curve type) are
// truncated and clamped to the int range; NaN raises a Lua error.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindActions();

// The interpolated classes ScaleAction ... DeltaTimeAction, in registration
// order (InterpAction itself is registered by bindActions).
luabind::scope bindInterpActions();
// ZoomFactorAction and ZoomFactorOffsetAction.
luabind::scope bindZoomActions();

} // namespace lua
