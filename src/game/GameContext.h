#pragma once
// What a script sends to the host on the game-event channel: the sending
// game and any script value, by convention a table whose string field
// "message" names the request ("quit", "fullscreen", "more_games",
// "facebook"). A plain value: copies share the same script value (a table is
// shared, not copied, so a change to it after publishing is seen by whoever
// kept a copy).
//
// The game is held weakly: once the engine deletes it, `getGame` reads null,
// so a context kept by a script or a subscriber never dangles.

#include <string>
#include <utility>

#include "engine/Game.h"
#include "engine/ScriptValue.h"
#include "engine/WeakRef.h"

namespace zv {

class GameContext {
public:
    // No game, no value.
    GameContext() = default;
    // From `game` (may be null), no value.
    explicit GameContext(engine::Game* game) : m_game(game) {}
    // From `game` (may be null) and a script value (kept by reference).
    GameContext(engine::Game* game, engine::ScriptValue context)
        : context(std::move(context)), m_game(game) {}

    // The sending game; null when none was given or it has been deleted.
    engine::Game* getGame() const { return m_game.get(); }
    void setGame(engine::Game* game) { m_game.reset(game); }

    // The field "message" of `context` when `context` is a table whose raw
    // field "message" is a string (no metamethod runs, nothing raises out);
    // "" in every other case, also without a Lua state or once the state
    // the value belongs to has been replaced. For the host's handler: the
    // read runs inside a protected call (a finaliser that raises while it
    // allocates is reported, and the read tried again).
    std::string getMessage() const;

    // Any script value; empty reads nil.
    engine::ScriptValue context;

private:
    engine::WeakRef<engine::Game> m_game;
};

} // namespace zv
