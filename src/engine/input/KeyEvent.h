#pragma once
// A key from press to release.

#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine::input {

class KeyEvent : public InputEvent {
    ZV_DECLARE_CLASS()
public:
    enum InputType { KeyDown = 0, KeyUp = 1 };

    // Ages until the key is released.
    void update(float dt) override;

    // True when any bit of `mask` is among the modifiers held at key-down.
    bool hasModifier(uint32_t mask) const { return (modifiers & mask) != 0; }
    // True when hasModifier holds for every mask (true for no masks).
    bool hasModifiers(const std::vector<uint32_t>& masks) const;

    InputType type = KeyDown;
    // Platform key code.
    int32_t keycode = 0;
    // The key's character without modifiers, cut to its low 8 bits.
    int8_t value = 0;
    // Modifier flags at key-down.
    uint32_t modifiers = 0;
};

} // namespace engine::input
