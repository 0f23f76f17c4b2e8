#pragma once
// The script class Engine (base class_base, no constructor: the one engine
// object is handed to the scripts by the game layer). Members, in order:
// delta_time_cap (number, seconds), lua (any value: the table whose hooks
// "initialize", "created" and "destroy" the engine calls), pushGame,
// popGame, getCurrentGame, getNumGames; and fast_cast / exact_cast.
//
// pushGame(game) adopts a game the script made: nil returns nil; a game that
// is on a stack already, or was popped and waits to be deleted, raises a Lua
// error and stays with the script. popGame takes the top game off the stack
// at once (destroying it); it is deleted at the end of the frame step, so a
// game may pop itself from its own hooks.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindEngine();

} // namespace lua
