#pragma once
// The game's actor classes as scripts see them (each with fast_cast and
// exact_cast; what a constructor makes belongs to the script until spawned):
//   CollidableActor  base SpriteActor; CollidableActor(); collides(other):
//                    other a CollidableActor or nil (nil: false; any other
//                    class raises the overload error)
//   Walls            base ActorBase; Walls(); world_size, tile_size (v2f,
//                    copies), speed (number)
//   Ticker           base ActorBase; Ticker(); max_digits and value
//                    (unsigned: truncated, negative numbers give 0, numbers
//                    beyond 4294967295 give it, NaN raises a Lua error),
//                    digit_size (v2f, copies)
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

namespace zv {

luabind::scope bindCollidableActor();
luabind::scope bindWalls();
luabind::scope bindTicker();

} // namespace zv
