#include "engine/Game.h"

#include "engine/ScriptCalls.h"
#include "engine/camera/Camera.h"

namespace engine {

ZV_DEFINE_CLASS(Game, class_base, "Game")

Game::Game() = default;

Game::~Game() = default;

void Game::initialize() { callScriptMember(lua, "initialize", this); }

void Game::created() { callScriptMember(lua, "created", this); }

void Game::destroy() {
    if (m_inDestroy)
        return;
    m_inDestroy = true;
    callScriptMember(lua, "destroy", this);
    m_destroyed = true;
    m_inDestroy = false;
}

void Game::removeDestroyedActors() {}

void Game::tick(float dt) {
    if (!m_destroyed)
        callScriptMember(lua, "tick", this, dt);
}

void Game::onInputEvents(input::InputEventSet& events, float dt) {
    const float scaled = delta_time_factor * dt;
    if (m_destroyed || events.empty())
        return;
    if (handleInputEvents(events, scaled))
        input::eraseEatenEvents(events);
    if (m_destroyed || events.empty())
        return;
    if (callScriptMember(lua, "onInputEvents", this, events, scaled))
        input::eraseEatenEvents(events);
}

bool Game::handleInputEvents(input::InputEventSet&, float) { return false; }

bool Game::isScenePaused() const { return false; }

bool Game::isWindowPaused() const { return false; }

Camera* Game::getSceneCamera() const {
    return scene_camera.get();
}

void Game::setSceneCamera(Camera* camera) {
    scene_camera.reset(camera);
}

Camera* Game::getWindowCamera() const {
    return window_camera.get();
}

void Game::setWindowCamera(Camera* camera) {
    window_camera.reset(camera);
}

void Game::tickScaled(float dt) {
    if (!m_destroyed)
        tick(dt * delta_time_factor);
}

} // namespace engine
