/*
 * Modifier snapshot: setModifierSource swaps one process-wide function pointer, and refresh reads
 * it, both from the constructor and when called later; the checks test only the stored flags.
 */
#include "engine/input/KeyModifierState.h"

#include <algorithm>

namespace engine::input {

ZV_DEFINE_CLASS(KeyModifierState, class_base, "KeyModifierState")

namespace {
ModifierSource& installedSource() {
    static ModifierSource source = nullptr;
    return source;
}
} // namespace

ModifierSource setModifierSource(ModifierSource source) {
    ModifierSource previous = installedSource();
    installedSource() = source;
    return previous;
}

KeyModifierState::KeyModifierState() {
    refresh();
}

void KeyModifierState::refresh() {
    const ModifierSource source = installedSource();
    // A null source yields 0, so every hasModifier check is false until a source is installed and
    // refresh runs.
    modifiers = source ? source() : 0u;
}

bool KeyModifierState::hasModifiers(const std::vector<uint32_t>& masks) const {
    return std::all_of(masks.begin(), masks.end(),
                       [this](uint32_t mask) { return hasModifier(mask); });
}

} // namespace engine::input
