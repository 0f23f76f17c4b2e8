/*
 * Keeps a map from each held key to the id of its queued KeyDown event. keyDown adds an entry,
 * while keyUp and releaseAllKeys turn the remembered event into KeyUp through release and drop the
 * entry. release looks the id up again in the engine's queue each time.
 */
#include "platform/EngineKeyboardMapper.h"

#include "engine/Engine.h"
#include "engine/input/KeyEvent.h"
#include "platform/KeyCodes.h"

using engine::input::KeyEvent;

EngineKeyboardMapper::EngineKeyboardMapper(engine::Engine& engine) : m_engine(engine) {}

void EngineKeyboardMapper::keyDown(const SDL_KeyboardEvent& event) {
    // Modifier keys alone change the modifier flags only.
    if (event.repeat || platform::isModifierKey(event.keysym.scancode)) return;
    const int keycode = platform::virtualKeyCode(event.keysym.scancode);
    if (keycode < 0) return;
    // The same key pressed again while still held: its old event is released before the new event
    // replaces the map entry.
    auto held = m_inputEvents.find(keycode);
    if (held != m_inputEvents.end()) {
        release(held->second);
        m_inputEvents.erase(held);
    }
    auto* key = new KeyEvent;
    key->type = KeyEvent::KeyDown;
    key->keycode = keycode;
    const uint32_t character = platform::keyCharacter(event.keysym.scancode, event.keysym.sym);
    // Only the low 8 bits of the character are kept, read as a signed byte, so 0xE9 becomes -23.
    key->value = static_cast<int8_t>(static_cast<uint8_t>(character & 0xFFu));
    key->modifiers = platform::modifierFlags(event.keysym.mod);
    m_inputEvents[keycode] = key->getId();
    m_engine.addInputEvent(key);
}

void EngineKeyboardMapper::keyUp(const SDL_KeyboardEvent& event) {
    const int keycode = platform::virtualKeyCode(event.keysym.scancode);
    auto held = m_inputEvents.find(keycode);
    // Unmapped keys give -1 here, which keyDown never stores, so the lookup misses and the release
    // is ignored.
    if (held == m_inputEvents.end()) return;
    release(held->second);
    m_inputEvents.erase(held);
}

void EngineKeyboardMapper::releaseAllKeys() {
    for (const auto& held : m_inputEvents)
        release(held.second);
    m_inputEvents.clear();
}

void EngineKeyboardMapper::release(int32_t id) {
    // When the id is no longer queued or is not a key event, the lookup yields null and nothing
    // changes.
    if (auto* key = engine::kindCast<KeyEvent>(m_engine.findInputEvent(id)))
        key->type = KeyEvent::KeyUp;
}
