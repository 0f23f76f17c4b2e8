/*
 * Key event: it stops aging once it becomes a key-up, and it checks several modifier masks
 * together.
 */
#include "engine/input/KeyEvent.h"

#include <algorithm>

namespace engine::input {

ZV_DEFINE_CLASS(KeyEvent, InputEvent, "KeyEvent")

void KeyEvent::update(float dt) {
    // A KeyUp event keeps the duration it had reached at release.
    if (type != KeyUp)
        duration += dt;
}

bool KeyEvent::hasModifiers(const std::vector<uint32_t>& masks) const {
    return std::all_of(masks.begin(), masks.end(),
                       [this](uint32_t mask) { return hasModifier(mask); });
}

} // namespace engine::input
