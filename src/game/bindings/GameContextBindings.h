#pragma once
// The game-event channel as scripts see it.
//   GameContext             a value: GameContext(), GameContext(game),
//                           GameContext(game, value); read-write `game`
//                           (Game or nil; nil once the game is deleted) and
//                           `context` (any value, kept by reference)
//   evt.GameContextEvent    the event class of GameContext payloads:
//                           (name, description), subscribe, unsubscribe
//                           (two forms), publish(context or nil)
//   onGameEvent             global: the process-wide "onGameEvent" event
//                           (not owned by the script)
// A Lua subscriber is called as function(table, context) with its own copy
// of the published context (nil when nil was published): keeping it after
// the call is safe, and its `context` value is the publisher's (a table is
// shared). A subscriber that raises is reported and the others still run.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

namespace zv {

// The class GameContext, for a chain in the global namespace.
luabind::scope bindGameContext();
// evt.GameContextEvent, then the global onGameEvent.
void bindGameContextEvent(lua_State* L);

} // namespace zv
