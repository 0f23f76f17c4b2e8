/*
 * A game with a pause flag that the scene-pause check reads, plus a call into the script's onPause
 * member.
 */
#include "game/MainGame.h"

#include "script/LuaCalls.h"

namespace zv {

ZV_DEFINE_CLASS(MainGame, engine::Game, "MainGame")

void MainGame::initialize() {
    engine::Game::initialize();
    // The flag is reset after the base call, so a value set during the script's initialize hook
    // does not survive.
    paused = false;
}

bool MainGame::isScenePaused() const {
    return paused;
}

bool MainGame::onPause() {
    engine::class_base* self = this;
    return lua::callMember(lua, "onPause", self);
}

} // namespace zv
