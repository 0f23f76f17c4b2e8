#pragma once
// Turns key presses into key events in the engine's event queue: a press
// queues a KeyDown with the key's virtual key code, its character without
// modifiers cut to 8 bits, and the modifier flags (KeyCodes.h); the
// release turns that same event into KeyUp, which the engine retires after
// one frame. Auto-repeat adds nothing, and neither modifier keys pressed
// alone (they change the modifier flags only) nor keys without a virtual key
// code make events.
//
// A key whose release can no longer come gets its KeyUp all the same: when
// the window loses focus (releaseAllKeys) and when the same key is pressed
// again while its earlier press is held. Events are remembered by id and
// looked up in the engine's queue before they are changed.

#include <SDL_events.h>

#include <cstdint>
#include <map>

namespace engine {
class Engine;
}

class EngineKeyboardMapper {
public:
    // Not owned; the engine must outlive the mapper.
    explicit EngineKeyboardMapper(engine::Engine& engine);

    void keyDown(const SDL_KeyboardEvent& event);
    // A release of a key whose press was not seen is ignored.
    void keyUp(const SDL_KeyboardEvent& event);
    // Every held key is released (its event reads KeyUp) and forgotten.
    void releaseAllKeys();

    // How many keys are held.
    size_t heldKeyCount() const { return m_inputEvents.size(); }

private:
    // Sets the event with this id to KeyUp when it is still queued.
    void release(int32_t id);

    engine::Engine& m_engine;
    // Virtual key code of each held key -> id of the event of its press.
    std::map<int, int32_t> m_inputEvents;
};
