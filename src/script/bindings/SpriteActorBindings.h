#pragma once
// The script class SpriteActor (base ActorBase, constructor without
// arguments): one member, size (v2f, a copy: write the whole value back).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindSpriteActor();

} // namespace lua
