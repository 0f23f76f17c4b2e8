/*
 * Binds engine::Game to Lua as the class "Game", deriving from class_base. Small free functions in
 * the anonymous namespace wrap Game's accessors and spawning so that luabind's def and property
 * can take them.
 */
#include "script/bindings/GameBindings.h"

#include "engine/ActorBase.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/SpawnInfo.h"
#include "engine/camera/Camera.h"
#include "engine/widgets/Window.h"
#include "script/BindClass.h"
#include "script/bindings/ActorBindings.h"
#include "script/bindings/ScriptValueProperty.h"

namespace lua {

namespace {

using engine::ActorBase;
using engine::Game;
using engine::SpawnInfo;

// Returns null without spawning when the actor or the game's current scene is null. Otherwise it
// hands both to spawnAndAdopt, naming the call "Game.spawn".
ActorBase* spawn(Game& game, ActorBase* actor, const SpawnInfo& info) {
    ActorBase* scene = game.getScene();
    if (!actor || !scene) return nullptr;
    return spawnAndAdopt(*scene, actor, info, "Game.spawn");
}

// Same as spawn with a default-constructed SpawnInfo.
ActorBase* spawnDefault(Game& game, ActorBase* actor) {
    return spawn(game, actor, SpawnInfo());
}

// Cameras and the window are typed by a declared base so that reading them
// works before their own classes are declared (the object's own class is
// shown once it is).
ActorBase* sceneCamera(const Game& game) {
    return game.getSceneCamera();
}
ActorBase* windowCamera(const Game& game) {
    return game.getWindowCamera();
}
engine::SpriteActor* window(const Game& game) {
    return game.getWindow();
}

// The getter returns the colour by value and the setter assigns the whole colour, so a script
// replaces clear_color rather than editing it in place.
Color<float> clearColor(const Game& game) {
    return game.clear_color;
}
void setClearColor(Game& game, const Color<float>& color) {
    game.clear_color = color;
}

} // namespace

luabind::scope bindGame() {
    // The two "spawn" defs form one overload set chosen by argument count. game:spawn(actor)
    // reaches spawnDefault, and game:spawn(actor, info) reaches spawn.
    return bindClass<Game, engine::class_base>("Game")
        .def(luabind::constructor<>())
        .def("destroy", &Game::destroy)
        .def("spawn", &spawn)
        .def("spawn", &spawnDefault)
        .def("getEngine", &Game::getEngine)
        .property("scene_camera", &sceneCamera, &Game::setSceneCamera)
        .property("window_camera", &windowCamera, &Game::setWindowCamera)
        .def_readwrite("clear_color_on", &Game::clear_color_on)
        .property("clear_color", &clearColor, &setClearColor)
        .def_readwrite("clear_depth_on", &Game::clear_depth_on)
        .def_readwrite("delta_time_factor", &Game::delta_time_factor)
        .property("lua", &getScriptValue<Game>, &setScriptValue<Game>)
        .def("getScene", &Game::getScene)
        .def("getWindow", &window);
}

} // namespace lua
