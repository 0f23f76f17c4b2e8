#pragma once
// Which modifier keys are held right now, as the platform reports them; made
// by scripts to ask outside a key event. The mask bits are the platform
// layer's modifier constants (the same as KeyEvent's).

#include <cstdint>
#include <vector>

#include "engine/ClassInfo.h"

namespace engine::input {

// Where the current modifier flags come from. The host installs the real
// source; null (and the start-up default) reports no modifier held.
using ModifierSource = uint32_t (*)();
// Installs `source` and returns the previous one (null when the default was
// installed).
ModifierSource setModifierSource(ModifierSource source);

class KeyModifierState : public class_base {
    ZV_DECLARE_CLASS()
public:
    // Reads the current flags (refresh).
    KeyModifierState();

    // Reads the flags from the installed source into `modifiers`.
    void refresh();
    // True when any bit of `mask` is held (0 is never held).
    bool hasModifier(uint32_t mask) const { return (modifiers & mask) != 0; }
    // True when hasModifier holds for every mask (true for no masks).
    bool hasModifiers(const std::vector<uint32_t>& masks) const;

    uint32_t modifiers = 0;
};

} // namespace engine::input
