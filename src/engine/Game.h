#pragma once
// One game on the engine's stack: its own actor trees, cameras, clear
// settings and time scale. The engine owns the games on its stack.
//
// Life: constructed; pushed (initialize, then created); ticked, given input
// and rendered while it is the top live game; destroyed (script "destroy",
// flag set; skipped by the frame step from then on); deleted by the engine
// at the end of a frame step. Deleting runs no script hook.

#include "engine/ClassInfo.h"
#include "engine/ScriptValue.h"
#include "engine/WeakRef.h"
#include "engine/input/InputEventSet.h"

namespace engine {

class Camera;
class Engine;

class Game : public class_base {
    ZV_DECLARE_CLASS()
public:
    Game();
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Script hook "initialize". Runs when the game is pushed.
    virtual void initialize();
    // Script hook "created". Runs right after initialize.
    virtual void created();
    // Script hook "destroy", then the destroyed flag. Every separate call runs
    // the hook again; a call from inside the hook returns at once.
    virtual void destroy();
    // Deletes the destroyed actors of both trees (after the game is rendered).
    virtual void removeDestroyedActors();
    // One step of the game's own time: the trees, then the script hook "tick"
    // (unless the game is destroyed by then).
    virtual void tick(float dt);
    // The game's input stages over the frame's copy of the engine's queue.
    virtual void onInputEvents(input::InputEventSet& events, float dt);
    // The game's native input hook; true when it handled the events (the
    // ones marked eaten are then removed from the set). Base: false.
    virtual bool handleInputEvents(input::InputEventSet& events, float dt);
    // A paused tree ticks with dt 0; a paused window tree gets no input.
    virtual bool isScenePaused() const;
    virtual bool isWindowPaused() const;

    // Unless destroyed: tick(dt * delta_time_factor).
    void tickScaled(float dt);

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
    // Time scale of the whole game.
    float delta_time_factor = 1.0f;
    // The script table bound to the game.
    ScriptValue lua;

private:
    Engine* m_engine = nullptr;
    bool m_destroyed = false;
    bool m_inDestroy = false;
};

} // namespace engine
