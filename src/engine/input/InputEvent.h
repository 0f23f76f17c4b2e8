#pragma once
// Base of every input event queued in the engine. Events are numbered from
// their own instance counter (1, 2, 3, ... over all event classes); the id
// is the event's identity: queues are ordered by it and anything that
// remembers an event remembers its id, never its address.
//
// Events are Anchored: a script may keep an event past the frame that
// retires it, and its references then read null instead of dangling.
// Subclasses with a destructor of their own call releaseAnchor() first.

#include <cstdint>

#include "engine/ClassInfo.h"
#include "engine/ScriptValue.h"
#include "engine/WeakRef.h"

namespace engine::input {

class InputEvent : public class_base, public Anchored {
    ZV_DECLARE_CLASS()
public:
    InputEvent();
    ~InputEvent() override;
    InputEvent(const InputEvent&) = delete;
    InputEvent& operator=(const InputEvent&) = delete;

    // Ages the event by one frame step; the base adds dt to `duration`.
    virtual void update(float dt);

    int32_t getId() const { return m_id; }

    // Set by a stage that consumed the event; later stages of the same frame
    // do not see it. Cleared when the engine retires the queue.
    bool eaten = false;
    // A value scripts may attach.
    ScriptValue lua;
    // Age in seconds.
    float duration = 0.0f;

    // The counter shared by all event classes.
    static IdCounter& idCounter();

private:
    const int32_t m_id;
};

} // namespace engine::input
