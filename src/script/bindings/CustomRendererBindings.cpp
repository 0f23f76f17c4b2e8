/*
 * Exposes engine::CustomRenderer to scripts as an opaque luabind class with no members.
 */
#include "script/bindings/CustomRendererBindings.h"

#include <luabind/luabind.hpp>

#include "engine/CustomRenderer.h"

namespace lua {

luabind::scope bindCustomRenderer() {
    return luabind::class_<engine::CustomRenderer>("CustomRenderer");
}

} // namespace lua
