#include "script/bindings/EngineModule.h"

#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"

namespace lua {

void bindEngineModule(lua_State* L) {
    luabind::module(L)[luabind::class_<engine::class_base>("class_base")];
}

} // namespace lua
