/*
 * A game owns a root actor that holds a scene subtree and a window subtree. created builds the
 * trees; tick walks the scene, then the window, then the script. onInputEvents passes events
 * through the window, native and script stages. destroy runs the hooks and sets the destroyed
 * flag, which later ticks and input stages check. The destructor deletes the trees without running
 * hooks.
 */
#include "engine/Game.h"

#include "engine/ActorBase.h"
#include "engine/RootActor.h"
#include "engine/ScriptCalls.h"
#include "engine/SpawnInfo.h"
#include "engine/camera/Camera.h"
#include "engine/widgets/Window.h"

namespace engine {

ZV_DEFINE_CLASS(Game, class_base, "Game")

Game::Game() = default;

Game::~Game() {
    releaseAnchor();
    if (RootActor* root = m_root.get()) {
        // deleteOwnedTree deletes the descendants; the root itself is deleted on the next line.
        ActorBase::deleteOwnedTree(root);
        delete root;
    }
    m_root.reset();
    m_scene.reset();
    m_window.reset();
    scene_camera.reset();
    window_camera.reset();
    lua.reset();
}

void Game::initialize() {
    callScriptMember(lua, "initialize", this);
}

void Game::created() {
    auto* root = new RootActor();
    m_root.reset(root);
    root->initialize();
    root->created();
    root->setGame(this);
    m_scene.reset(root->spawn(createScene(), SpawnInfo()));
    Window* window = createWindowActor(root, SpawnInfo());
    m_window.reset(window);
    if (window) window->setMesh(nullptr);
    callScriptMember(lua, "created", this);
}

void Game::destroy() {
    // Stops a re-entrant call from a hook that this destroy triggers.
    if (m_inDestroy) return;
    m_inDestroy = true;
    callScriptMember(lua, "destroy", this);
    if (RootActor* root = m_root.get()) root->destroy();
    // The flag is set after the hooks, so they still see a live game. A later separate call runs
    // them again.
    m_destroyed = true;
    m_inDestroy = false;
}

void Game::removeDestroyedActors() {
    // A frame that destroyed, added and moved nothing anywhere leaves a tree
    // purged before it as it was: the walk over every actor is skipped.
    ActorBase* root = m_root.get();
    const uint64_t changes = ActorBase::purgeableChanges();
    // If the last purge saw change count 40 with root R, and the count is still 40 and the root
    // still R, the walk is skipped. Any destroy, add or removal changes the count.
    if (m_purged && root == m_purgedRoot && changes == m_purgedAtChange) return;
    m_purged = true;
    m_purgedRoot = root;
    m_purgedAtChange = changes;
    ActorBase::removeDestroyedOwned(root, m_walkStorage);
}

void Game::tick(float dt) {
    if (ActorBase* scene = m_scene.get())
        ActorBase::tickTree(scene, isScenePaused() ? 0.0f : dt, m_walkStorage);
    // Read again: the scene's hooks may have changed anything.
    if (Window* window = m_window.get())
        ActorBase::tickTree(window, isWindowPaused() ? 0.0f : dt, m_walkStorage);
    // Checked after the trees, because an actor hook may have destroyed the game.
    if (!m_destroyed) callScriptMember(lua, "tick", this, dt);
}

void Game::onInputEvents(input::InputEventSet& events, float dt) {
    const float scaled = delta_time_factor * dt;
    // Each stage below rechecks both conditions, because the stage before it may destroy the game
    // or eat every event.
    if (m_destroyed || events.empty()) return;
    if (Window* window = m_window.get())
        if (!isWindowPaused()) window->onInputEvents(events, scaled);
    if (m_destroyed || events.empty()) return;
    if (handleInputEvents(events, scaled)) input::eraseEatenEvents(events);
    if (m_destroyed || events.empty()) return;
    // Eaten events are erased only when the call reports success.
    if (callScriptMember(lua, "onInputEvents", this, events, scaled))
        input::eraseEatenEvents(events);
}

bool Game::handleInputEvents(input::InputEventSet&, float) {
    return false;
}

bool Game::isScenePaused() const {
    return false;
}

bool Game::isWindowPaused() const {
    return false;
}

ActorBase* Game::createScene() {
    // Spawned in created, which hands ownership to the root's tree.
    return new ActorBase();
}

ActorBase* Game::spawn(ActorBase* actor, const SpawnInfo& info) {
    ActorBase* scene = m_scene.get();
    return scene ? scene->spawn(actor, info) : nullptr;
}

ActorBase* Game::spawn(ActorBase* actor) {
    return spawn(actor, SpawnInfo());
}

Window* Game::createWindowActor(ActorBase* root, const SpawnInfo& info) {
    if (!root) return nullptr;
    auto* window = new Window();
    // A successful spawn makes the root's tree the window's owner.
    if (root->spawn(window, info)) return window;
    delete window; // refused: nothing owns it
    return nullptr;
}

RootActor* Game::getRoot() const {
    return m_root.get();
}

ActorBase* Game::getScene() const {
    return m_scene.get();
}

Window* Game::getWindow() const {
    return m_window.get();
}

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
    // With delta_time_factor 0.5 and dt 1/60, tick receives 1/120.
    if (!m_destroyed) tick(dt * delta_time_factor);
}

} // namespace engine
