#pragma once
// The script classes of the cameras, in registration order:
// - Camera (base ActorBase, no constructor: Camera() raises "Camera has no
//   constructor: ..." rather than making a plain actor): the v2f properties
//   viewport_offset, viewport_size, screen_size, world_size and
//   clipping_planes (near, far), and the virtual methods getProjectionMx()
//   -> m4f and screenToWorld(v2f) -> v3f (each camera kind runs its own);
// - OrthographicCamera (base Camera, constructor without arguments):
//   zoom_factor (number) and visibleWorldBounds() -> AABB;
// - PerspectiveCamera (base Camera, constructor without arguments): fov
//   (number, radians).
// Each class also has fast_cast / exact_cast (see BindClass.h).
//
// The five vectors: writing copies the given v2f into the camera. Reading
// gives a const view of the camera's own vector, not a copy: it shows later
// changes of that property, and it cannot be changed itself (assigning its x
// or y, or calling a changing method such as normalize, raises "No matching
// overload found"); copy it with v2f(view) to get a free value. A view keeps
// the script value of its camera alive, so a camera the script still owns
// lives at least as long as the view. Once the engine has deleted the camera
// (destroyed and purged), any use of the view raises the Lua error "attempt
// to use a vector of a deleted Camera" instead of reading freed memory.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindCameras();

} // namespace lua
