#pragma once
// The script class SpriteActor (base ActorBase, constructor without
// arguments): one member, size (v2f, a copy: write the whole value back).

#include <luabind/scope.hpp>

struct lua_State;

namespace lua {

luabind::scope bindSpriteActor();

// After bindSpriteActor is registered in `L`: a quick path (FastMembers.h)
// for size.
void quickenSpriteActor(lua_State* L);

} // namespace lua
