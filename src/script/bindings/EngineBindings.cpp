/*
 * Binds the engine class to scripts and wraps pushGame, so that a game from a script is checked
 * before the engine takes it over.
 */
#include "script/bindings/EngineBindings.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "script/BindClass.h"
#include "script/ScriptPtr.h"
#include "script/bindings/ScriptValueProperty.h"

namespace lua {

namespace {

using engine::Engine;
using engine::Game;

// Engine:pushGame(game): adopts the game when the engine takes it.
Game* pushGame(Engine& engine, Game* game) {
    // A nil game is returned as nil and has no effect.
    if (!game) return nullptr;
    if (game->getEngine())
        throw std::runtime_error("Engine.pushGame: the game is already on a stack");
    if (!engine.pushGame(game))
        throw std::runtime_error("Engine.pushGame: the game was popped and waits to be deleted");
    // Ownership moves to the engine only after it has accepted the game; an error thrown above
    // leaves the game owned by the script.
    giveToEngine(game);
    return game;
}

} // namespace

luabind::scope bindEngine() {
    return bindClass<Engine, engine::class_base>("Engine")
        .def_readwrite("delta_time_cap", &Engine::delta_time_cap)
        .property("lua", &getScriptValue<Engine>, &setScriptValue<Engine>)
        .def("pushGame", &pushGame)
        .def("popGame", &Engine::popGame)
        .def("getCurrentGame", &Engine::getCurrentGame)
        .def("getNumGames", &Engine::getNumGames);
}

} // namespace lua
