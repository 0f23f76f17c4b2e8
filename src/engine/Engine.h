#pragma once
// The root object of a running game: a stack of games, a queue of input
// events, and the frame step that ties them to the frame clock.
//
// Ownership: the engine owns every game on its stack and every queued event.
// A game leaves the stack through popGame, removeDestroyedGames or destroy.
// Popped games are deleted at the end of the frame step (or of the next one
// when popped between frames), so a script may pop the game whose own step is
// running; games destroyed in place are deleted by removeDestroyedGames.

#include <cstdint>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/ScriptValue.h"
#include "engine/input/InputEventSet.h"

namespace engine {

class Game;
class GameRenderer;

class Engine : public class_base {
    ZV_DECLARE_CLASS()
public:
    Engine();
    // Releases the script value and deletes the games already popped; games
    // still on the stack and queued events are left alone (see destroy).
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // delta_time_cap = 1/60 s, the frame clock's reading as the last frame's
    // time, then the script hook "initialize".
    virtual void initialize();
    // Numbers the class registry (a no-op once numbered), then the hook "created".
    virtual void created();
    // Script hook "destroy"; then every game, bottom to top, leaves the stack,
    // is destroyed and deleted; then the queue is cleared.
    virtual void destroy();
    // Deletes every destroyed game on the stack (no hooks run).
    virtual void removeDestroyedGames();
    // Ages the queued events and offers a copy of the queue to the engine's
    // hook and the top game; then retires the queue. Nothing happens at all
    // when the queue is empty.
    virtual void processInputEvents(input::InputEventSet& events, float dt);
    // The engine-level input hook, offered the frame's copy first. Base: false.
    virtual bool handleInputEvents(input::InputEventSet& events, float dt);

    // Pushes `game` on top and adopts it: its engine is set, then its
    // initialize and created run. Returns the game; null for a null game or a
    // game that is on the stack already or waiting to be deleted (nothing changes).
    Game* pushGame(Game* game);
    // Takes the top game off the stack and destroys it; it is deleted at the
    // end of the frame step. Nothing happens on an empty stack.
    void popGame();
    // The top of the stack (also when it is destroyed), or null.
    Game* getCurrentGame() const;
    // Games on the stack, destroyed ones not yet removed included.
    int getNumGames() const { return static_cast<int>(m_games.size()); }

    // One frame: dt from the frame clock clamped to [0, delta_time_cap];
    // input; the walk from the top game down, ticking each live game, until
    // one is still live after its tick, which is rendered and purged; then
    // the removal of destroyed games and the deletion of popped ones. Objects
    // scripts let go of meanwhile are deleted at its end (DeferredDeletion).
    void runFrame();

    // Queues `event` unless an event with its id is queued; the engine takes
    // ownership either way (a second add of the same event changes nothing).
    void addInputEvent(input::InputEvent* event);
    // Whether an event with this id is queued.
    bool hasInputEvent(int32_t id) const;
    // The queued event with this id, or null.
    input::InputEvent* findInputEvent(int32_t id) const;
    // Deletes every queued event.
    void clearInputEvents();
    // End-of-input rules: un-eat everything; delete ended and cancelled
    // touches, released mouse buttons, scroll-wheel steps and released keys;
    // a new touch becomes a touching one; moving events remember their location.
    void retireInputEvents();
    const input::InputEventSet& getInputEvents() const { return m_events; }

    // The renderer the frame step draws with (not owned; null draws nothing).
    void setRenderer(GameRenderer* renderer) { m_renderer = renderer; }
    GameRenderer* getRenderer() const { return m_renderer; }

    // Upper bound of one frame's time step, in seconds.
    float delta_time_cap = 0.0f;
    // The script table bound to the engine.
    ScriptValue lua;

    // The frame clock's reading at the last frame step, in seconds (double:
    // a float would lose whole frames after days of uptime).
    double getLastFrameTime() const { return m_lastFrameTime; }

private:
    // runFrame without the deferred deletion around it.
    void step();
    void deletePoppedGames();

    double m_lastFrameTime = 0.0;
    std::vector<Game*> m_games;          // index 0 is the bottom
    std::vector<Game*> m_popped;         // off the stack, deleted at the end of a frame
    std::vector<Game*> m_walk;           // the stack as it was when the game walk began
    input::InputEventSet m_events;
    GameRenderer* m_renderer = nullptr;
};

} // namespace engine
