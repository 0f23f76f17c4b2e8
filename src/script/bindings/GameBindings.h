#pragma once
// The script class Game (base class_base, constructor without arguments).
// Members, in order: destroy, spawn(actor, SpawnInfo), spawn(actor),
// getEngine, scene_camera, window_camera, clear_color_on, clear_color,
// clear_depth_on, delta_time_factor, lua, getScene, getWindow; and
// fast_cast / exact_cast.
//
// spawn adopts the actor into the game's scene tree (ActorBase.spawn's
// rules; nil, or a game that has no scene yet, gives nil and nothing
// happens). Value properties (clear_color) are copies: changing a read value
// changes nothing until it is written back. The cameras read nil once their
// actors are deleted; a camera or window the script cannot see as its own
// class yet is given as its nearest declared class.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindGame();

} // namespace lua
