#pragma once
// One game on the engine's stack: its own actor trees, cameras, clear
// settings and time scale. The engine owns the games on its stack.
//
// Trees: created makes a root actor (owned by the game) with two children,
// the scene actor (top of the scene tree, seen through scene_camera) and the
// window actor (a plain Window without a mesh, top of the window tree, seen
// through window_camera). Scripts can destroy or re-own any of the three;
// the game then sees null for an actor that has been deleted elsewhere, and
// skips what is missing.
//
// Life: constructed; pushed (initialize, then created); ticked, given input
// and rendered while it is the top live game; destroyed (script "destroy",
// both trees destroyed, flag set; skipped by the frame step from then on);
// deleted by the engine at the end of a frame step. Deleting deletes every
// actor of both trees and runs no script hook; a WeakRef<Game> reads null
// from then on.

#include <cstdint>

#include "engine/ActorWalkStorage.h"
#include "engine/ClassInfo.h"
#include "engine/ScriptValue.h"
#include "engine/WeakRef.h"
#include "engine/input/InputEventSet.h"
#include "engine/math/Color.h"
#include "engine/widgets/WindowInputWalk.h"

namespace engine {

class ActorBase;
class Camera;
class Engine;
class RootActor;
class Window;
struct SpawnInfo;

class Game : public class_base, public Anchored {
    ZV_DECLARE_CLASS()
public:
    Game();
    // Releases weak references first (they read null from then on), deletes
    // both trees (descendants first) and the root, without hooks; then
    // releases the script value. Subclasses with a destructor of their own
    // call releaseAnchor() first.
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Script hook "initialize". Runs when the game is pushed, before created.
    virtual void initialize();
    // Makes the root actor (its initialize and created run; it gets this
    // game), spawns createScene() under it as the scene actor, then
    // createWindowActor() as the window actor and clears that one's mesh;
    // then the script hook "created", which finds both actors ready.
    virtual void created();
    // Script hook "destroy", then the root's destroy (both trees; each
    // actor's hook runs once), then the destroyed flag. Every separate call
    // runs the game's hook again; a call from inside the hook (or from an
    // actor hook it triggers) returns at once. Safe before created.
    virtual void destroy();
    // The purge of destroyed actors below the root (after rendering);
    // nothing to walk when no actor anywhere was destroyed, added to a list
    // or taken out of one since this game's last purge of the same root
    // (ActorBase::purgeableChanges).
    virtual void removeDestroyedActors();
    // The scene tree (dt 0 while isScenePaused), the window tree (dt 0 while
    // isWindowPaused), then the script hook "tick" with dt unless the game
    // is destroyed by then. A missing tree is skipped.
    virtual void tick(float dt);
    // The game's input stages over the frame's copy of the engine's queue,
    // each with d = delta_time_factor * dt and each only while the game is
    // not destroyed and the set not empty: the window tree (unless
    // isWindowPaused), handleInputEvents (eaten events removed when it
    // returns true), the script hook "onInputEvents" (eaten events removed
    // when it ran without error).
    virtual void onInputEvents(input::InputEventSet& events, float dt);
    // The game's native input hook; true when it handled the events (the
    // ones marked eaten are then removed from the set). Base: false.
    virtual bool handleInputEvents(input::InputEventSet& events, float dt);
    // A paused tree ticks with dt 0; a paused window tree gets no input.
    // Base: false.
    virtual bool isScenePaused() const;
    virtual bool isWindowPaused() const;
    // The scene actor created spawns; the caller owns it until then. Base:
    // a new plain ActorBase. Null leaves the game without a scene tree.
    virtual ActorBase* createScene();

    // Spawns `actor` into the scene actor (ActorBase::spawn). Null, with
    // nothing done, when there is no scene actor (before created) or the
    // spawn is refused.
    ActorBase* spawn(ActorBase* actor, const SpawnInfo& info);
    ActorBase* spawn(ActorBase* actor);

    // Constructs a plain Window and spawns it under `root` with `info`.
    // Null root: null, nothing constructed.
    Window* createWindowActor(ActorBase* root, const SpawnInfo& info);

    // The three actors of created; null before it and once deleted.
    RootActor* getRoot() const;
    ActorBase* getScene() const;
    Window* getWindow() const;

    // Unless destroyed: tick(dt * delta_time_factor).
    void tickScaled(float dt);

    // What the input walks over the game's window tree work in.
    WindowInputWalk::Storage& inputWalkStorage() { return m_inputWalkStorage; }

    // The engine whose stack holds the game (set by pushGame, cleared when
    // the game leaves the stack), or null.
    Engine* getEngine() const { return m_engine; }
    void setEngine(Engine* engine) { m_engine = engine; }
    bool isDestroyed() const { return m_destroyed; }

    // The cameras of the scene tree and of the window tree: actors owned by
    // the tree they were spawned into, not by the game. Each reads null once
    // its camera is deleted (purged), so the game then has no such camera.
    Camera* getSceneCamera() const;
    void setSceneCamera(Camera* camera);
    Camera* getWindowCamera() const;
    void setWindowCamera(Camera* camera);

    WeakRef<Camera> scene_camera;
    WeakRef<Camera> window_camera;
    // The renderer clears the colour buffer with clear_color.
    bool clear_color_on = false;
    Color<float> clear_color{0.0f, 0.0f, 0.0f, 0.0f};
    // The renderer tests depth and clears the depth buffer; solid actors are
    // then drawn first, without blending.
    bool clear_depth_on = false;
    // Time scale of the whole game.
    float delta_time_factor = 1.0f;
    // The script table bound to the game.
    ScriptValue lua;

private:
    Engine* m_engine = nullptr;
    // Owned (the game deletes it and, through it, both trees). A weak
    // reference all the same: a script can re-own the root into another
    // tree, which may delete it first.
    WeakRef<RootActor> m_root;
    WeakRef<ActorBase> m_scene;
    WeakRef<Window> m_window;
    bool m_destroyed = false;
    bool m_inDestroy = false;
    // The last purge: whether there was one, its root and the count of
    // changes it saw.
    bool m_purged = false;
    const ActorBase* m_purgedRoot = nullptr;
    uint64_t m_purgedAtChange = 0;
    // What the walks over the game's trees work in, kept from frame to frame.
    ActorWalkStorage m_walkStorage;
    WindowInputWalk::Storage m_inputWalkStorage;
};

} // namespace engine
