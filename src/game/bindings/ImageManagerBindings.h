#pragma once
// The image cache of the collision test as scripts see it: ImageManager
// (no constructor) with ImageManager.get() (the process-wide cache, the
// same object every time and in every state; not owned by the script),
// loadImage(uri) and destroyImage(uri).
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

namespace zv {

luabind::scope bindImageManager();

} // namespace zv
