#pragma once
// The numbering of keys and modifier keys that the game's scripts expect
// (that of the desktop they were written for): virtual key codes by key
// position (A = 0, S = 1, ..., Return = 36, Space = 49, Backspace = 51,
// Escape = 53, F1 = 122, the arrows 123 to 126, ...) and modifier flags as
// bits 16 to 20.

#include <SDL_keyboard.h>

#include <cstdint>

namespace platform {

constexpr uint32_t kCapsLockFlag = 1u << 16;
constexpr uint32_t kShiftFlag = 1u << 17;
constexpr uint32_t kControlFlag = 1u << 18;
constexpr uint32_t kAlternateFlag = 1u << 19;
// The GUI key (Super, Windows, Command).
constexpr uint32_t kCommandFlag = 1u << 20;

// The virtual key code of the key at `scancode`; -1 for keys without one
// (media and application keys, out-of-range values): they make no key events.
int virtualKeyCode(SDL_Scancode scancode);

// The flags of an SDL modifier state: Caps Lock, either Shift, Control, Alt
// or GUI key. Other SDL modifiers (Num Lock, Mode) have no flag.
uint32_t modifierFlags(uint16_t sdlModifiers);

// The flags of the modifier keys held now, as SDL's keyboard state has them
// (what engine::input::KeyModifierState reads, once the host installs it).
uint32_t currentModifierFlags();

// Whether the key at `scancode` is a modifier key (either Shift, Control,
// Alt or GUI key, or Caps Lock): pressed alone, such a key only changes the
// modifier flags and makes no key event.
bool isModifierKey(SDL_Scancode scancode);

// The character of a key without modifiers, as the scripts' desktop gives
// it: keys that are not characters by layout give fixed characters by
// position (Backspace 0x7F; the keypad its digits and signs, Enter 0x03;
// arrows, function keys and the navigation keys their code points in the
// private-use range from U+F700: Up U+F700, F1 U+F704, Forward Delete
// U+F728, Home U+F729, ...). Every other key gives the code point of SDL's
// key code for it (lower-case letters, digits, punctuation, Space, Return,
// Tab, Escape and the characters of other layouts), or 0 when it has none
// (modifier keys, keys SDL knows by scancode only).
uint32_t keyCharacter(SDL_Scancode scancode, SDL_Keycode key);

} // namespace platform
