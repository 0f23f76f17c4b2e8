#pragma once
// The script class SpawnInfo: a value (copied whenever it crosses between
// scripts and the engine), no base, no casts. Constructors in order: (),
// (v3f location; every other field at its default), (SpawnInfo copy).
// Fields in order: label, texture, mesh (names in URI text form), location,
// scale, rotation (degrees), color, solid, hidden, delta_time_factor; then
// reset(), which restores every default. hidden_recursive is not visible.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindSpawnInfo();

} // namespace lua
