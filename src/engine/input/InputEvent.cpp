/*
 * Event base: each constructor takes the next id from one shared counter, the destructor releases
 * the anchor, and update only ages the event.
 */
#include "engine/input/InputEvent.h"

namespace engine::input {

ZV_DEFINE_CLASS(InputEvent, class_base, "InputEvent")

IdCounter& InputEvent::idCounter() {
    static IdCounter counter;
    return counter;
}

InputEvent::InputEvent() : m_id(idCounter().next()) {}

InputEvent::~InputEvent() {
    releaseAnchor();
}

void InputEvent::update(float dt) {
    duration += dt;
}

} // namespace engine::input
