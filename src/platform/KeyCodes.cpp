/*
 * Translates SDL's keyboard data into the header's numbering. Key codes come from a lookup table
 * indexed by scancode, modifier flags from SDL's modifier bits, and characters from a list of
 * fixed characters by position, with SDL's key code as the fallback. kKeys is turned once into
 * that table, and every scancode it does not list holds -1. Several scancodes may share one code
 * or character, so the PC keys named in the existing comments report the same values as their
 * counterparts. The functions keep no state of their own; only currentModifierFlags reads SDL's
 * modifier state.
 */
#include "platform/KeyCodes.h"

#include <array>

namespace platform {

namespace {

// One scancode and its key code; int16_t holds every listed code as well as the -1 used for keys
// without one.
struct KeyEntry {
    SDL_Scancode scancode;
    int16_t code;
};

// Keys by position; keys of a PC keyboard that the desktop's keyboards lack
// take the code that desktop gives them (Insert: Help, Print Screen, Scroll
// Lock and Pause: F13 to F15, Num Lock: keypad Clear).
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 0},
    {SDL_SCANCODE_S, 1},
    {SDL_SCANCODE_D, 2},
    {SDL_SCANCODE_F, 3},
    {SDL_SCANCODE_H, 4},
    {SDL_SCANCODE_G, 5},
    {SDL_SCANCODE_Z, 6},
    {SDL_SCANCODE_X, 7},
    {SDL_SCANCODE_C, 8},
    {SDL_SCANCODE_V, 9},
    {SDL_SCANCODE_NONUSBACKSLASH, 10},
    {SDL_SCANCODE_B, 11},
    {SDL_SCANCODE_Q, 12},
    {SDL_SCANCODE_W, 13},
    {SDL_SCANCODE_E, 14},
    {SDL_SCANCODE_R, 15},
    {SDL_SCANCODE_Y, 16},
    {SDL_SCANCODE_T, 17},
    {SDL_SCANCODE_1, 18},
    {SDL_SCANCODE_2, 19},
    {SDL_SCANCODE_3, 20},
    {SDL_SCANCODE_4, 21},
    {SDL_SCANCODE_6, 22},
    {SDL_SCANCODE_5, 23},
    {SDL_SCANCODE_EQUALS, 24},
    {SDL_SCANCODE_9, 25},
    {SDL_SCANCODE_7, 26},
    {SDL_SCANCODE_MINUS, 27},
    {SDL_SCANCODE_8, 28},
    {SDL_SCANCODE_0, 29},
    {SDL_SCANCODE_RIGHTBRACKET, 30},
    {SDL_SCANCODE_O, 31},
    {SDL_SCANCODE_U, 32},
    {SDL_SCANCODE_LEFTBRACKET, 33},
    {SDL_SCANCODE_I, 34},
    {SDL_SCANCODE_P, 35},
    {SDL_SCANCODE_RETURN, 36},
    {SDL_SCANCODE_L, 37},
    {SDL_SCANCODE_J, 38},
    {SDL_SCANCODE_APOSTROPHE, 39},
    {SDL_SCANCODE_K, 40},
    {SDL_SCANCODE_SEMICOLON, 41},
    {SDL_SCANCODE_BACKSLASH, 42},
    {SDL_SCANCODE_NONUSHASH, 42},
    {SDL_SCANCODE_COMMA, 43},
    {SDL_SCANCODE_SLASH, 44},
    {SDL_SCANCODE_N, 45},
    {SDL_SCANCODE_M, 46},
    {SDL_SCANCODE_PERIOD, 47},
    {SDL_SCANCODE_TAB, 48},
    {SDL_SCANCODE_SPACE, 49},
    {SDL_SCANCODE_GRAVE, 50},
    {SDL_SCANCODE_BACKSPACE, 51},
    {SDL_SCANCODE_ESCAPE, 53},
    {SDL_SCANCODE_RGUI, 54},
    {SDL_SCANCODE_LGUI, 55},
    {SDL_SCANCODE_LSHIFT, 56},
    {SDL_SCANCODE_CAPSLOCK, 57},
    {SDL_SCANCODE_LALT, 58},
    {SDL_SCANCODE_LCTRL, 59},
    {SDL_SCANCODE_RSHIFT, 60},
    {SDL_SCANCODE_RALT, 61},
    {SDL_SCANCODE_RCTRL, 62},
    {SDL_SCANCODE_F17, 64},
    {SDL_SCANCODE_KP_PERIOD, 65},
    {SDL_SCANCODE_KP_MULTIPLY, 67},
    {SDL_SCANCODE_KP_PLUS, 69},
    {SDL_SCANCODE_NUMLOCKCLEAR, 71},
    {SDL_SCANCODE_VOLUMEUP, 72},
    {SDL_SCANCODE_VOLUMEDOWN, 73},
    {SDL_SCANCODE_MUTE, 74},
    {SDL_SCANCODE_KP_DIVIDE, 75},
    {SDL_SCANCODE_KP_ENTER, 76},
    {SDL_SCANCODE_KP_MINUS, 78},
    {SDL_SCANCODE_F18, 79},
    {SDL_SCANCODE_F19, 80},
    {SDL_SCANCODE_KP_EQUALS, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_1, 83},
    {SDL_SCANCODE_KP_2, 84},
    {SDL_SCANCODE_KP_3, 85},
    {SDL_SCANCODE_KP_4, 86},
    {SDL_SCANCODE_KP_5, 87},
    {SDL_SCANCODE_KP_6, 88},
    {SDL_SCANCODE_KP_7, 89},
    {SDL_SCANCODE_F20, 90},
    {SDL_SCANCODE_KP_8, 91},
    {SDL_SCANCODE_KP_9, 92},
    {SDL_SCANCODE_INTERNATIONAL3, 93},
    {SDL_SCANCODE_INTERNATIONAL1, 94},
    {SDL_SCANCODE_KP_COMMA, 95},
    {SDL_SCANCODE_F5, 96},
    {SDL_SCANCODE_F6, 97},
    {SDL_SCANCODE_F7, 98},
    {SDL_SCANCODE_F3, 99},
    {SDL_SCANCODE_F8, 100},
    {SDL_SCANCODE_F9, 101},
    {SDL_SCANCODE_LANG2, 102},
    {SDL_SCANCODE_F11, 103},
    {SDL_SCANCODE_LANG1, 104},
    {SDL_SCANCODE_F13, 105},
    {SDL_SCANCODE_PRINTSCREEN, 105},
    {SDL_SCANCODE_F16, 106},
    {SDL_SCANCODE_F14, 107},
    {SDL_SCANCODE_SCROLLLOCK, 107},
    {SDL_SCANCODE_F10, 109},
    {SDL_SCANCODE_F12, 111},
    {SDL_SCANCODE_F15, 113},
    {SDL_SCANCODE_PAUSE, 113},
    {SDL_SCANCODE_INSERT, 114},
    {SDL_SCANCODE_HELP, 114},
    {SDL_SCANCODE_HOME, 115},
    {SDL_SCANCODE_PAGEUP, 116},
    {SDL_SCANCODE_DELETE, 117},
    {SDL_SCANCODE_F4, 118},
    {SDL_SCANCODE_END, 119},
    {SDL_SCANCODE_F2, 120},
    {SDL_SCANCODE_PAGEDOWN, 121},
    {SDL_SCANCODE_F1, 122},
    {SDL_SCANCODE_LEFT, 123},
    {SDL_SCANCODE_RIGHT, 124},
    {SDL_SCANCODE_DOWN, 125},
    {SDL_SCANCODE_UP, 126},
};

// One scancode and the character it gives regardless of layout; keyCharacter checks this list
// before falling back to SDL's key code.
struct CharacterEntry {
    SDL_Scancode scancode;
    uint32_t character;
};

// Characters by key position for the keys whose character does not come
// from the layout. Private-use code points of function keys: arrows from
// U+F700, F1 to F20 from U+F704, then Insert U+F727 (the Help key, U+F746,
// sits at its place), Forward Delete U+F728, Home U+F729, End U+F72B, Page
// Up U+F72C, Page Down U+F72D; keypad Clear (Num Lock here) is U+F739.
// Print Screen, Scroll Lock and Pause are F13 to F15 there.
constexpr CharacterEntry kCharacters[] = {
    {SDL_SCANCODE_BACKSPACE, 0x7F},
    {SDL_SCANCODE_UP, 0xF700},
    {SDL_SCANCODE_DOWN, 0xF701},
    {SDL_SCANCODE_LEFT, 0xF702},
    {SDL_SCANCODE_RIGHT, 0xF703},
    {SDL_SCANCODE_F1, 0xF704},
    {SDL_SCANCODE_F2, 0xF705},
    {SDL_SCANCODE_F3, 0xF706},
    {SDL_SCANCODE_F4, 0xF707},
    {SDL_SCANCODE_F5, 0xF708},
    {SDL_SCANCODE_F6, 0xF709},
    {SDL_SCANCODE_F7, 0xF70A},
    {SDL_SCANCODE_F8, 0xF70B},
    {SDL_SCANCODE_F9, 0xF70C},
    {SDL_SCANCODE_F10, 0xF70D},
    {SDL_SCANCODE_F11, 0xF70E},
    {SDL_SCANCODE_F12, 0xF70F},
    {SDL_SCANCODE_F13, 0xF710},
    {SDL_SCANCODE_PRINTSCREEN, 0xF710},
    {SDL_SCANCODE_F14, 0xF711},
    {SDL_SCANCODE_SCROLLLOCK, 0xF711},
    {SDL_SCANCODE_F15, 0xF712},
    {SDL_SCANCODE_PAUSE, 0xF712},
    {SDL_SCANCODE_F16, 0xF713},
    {SDL_SCANCODE_F17, 0xF714},
    {SDL_SCANCODE_F18, 0xF715},
    {SDL_SCANCODE_F19, 0xF716},
    {SDL_SCANCODE_F20, 0xF717},
    {SDL_SCANCODE_INSERT, 0xF746},
    {SDL_SCANCODE_HELP, 0xF746},
    {SDL_SCANCODE_DELETE, 0xF728},
    {SDL_SCANCODE_HOME, 0xF729},
    {SDL_SCANCODE_END, 0xF72B},
    {SDL_SCANCODE_PAGEUP, 0xF72C},
    {SDL_SCANCODE_PAGEDOWN, 0xF72D},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0xF739},
    {SDL_SCANCODE_KP_0, '0'},
    {SDL_SCANCODE_KP_1, '1'},
    {SDL_SCANCODE_KP_2, '2'},
    {SDL_SCANCODE_KP_3, '3'},
    {SDL_SCANCODE_KP_4, '4'},
    {SDL_SCANCODE_KP_5, '5'},
    {SDL_SCANCODE_KP_6, '6'},
    {SDL_SCANCODE_KP_7, '7'},
    {SDL_SCANCODE_KP_8, '8'},
    {SDL_SCANCODE_KP_9, '9'},
    {SDL_SCANCODE_KP_PERIOD, '.'},
    {SDL_SCANCODE_KP_COMMA, ','},
    {SDL_SCANCODE_KP_MULTIPLY, '*'},
    {SDL_SCANCODE_KP_PLUS, '+'},
    {SDL_SCANCODE_KP_MINUS, '-'},
    {SDL_SCANCODE_KP_DIVIDE, '/'},
    {SDL_SCANCODE_KP_EQUALS, '='},
    {SDL_SCANCODE_KP_ENTER, 0x03},
};

// The table lives in a function-local static, so it is built once, on first use, before any lookup
// reads it. Filling with -1 first makes every unlisted scancode a key without a code. Entries are
// written by scancode, so Backslash and the non-US hash key both read 42, and Print Screen and F13
// both read 105.
const std::array<int16_t, SDL_NUM_SCANCODES>& keyTable() {
    static const std::array<int16_t, SDL_NUM_SCANCODES> table = [] {
        std::array<int16_t, SDL_NUM_SCANCODES> t;
        t.fill(-1);
        for (const KeyEntry& entry : kKeys)
            t[static_cast<size_t>(entry.scancode)] = entry.code;
        return t;
    }();
    return table;
}

} // namespace

// The index is checked against the table's bounds first, so a value outside 0 to SDL_NUM_SCANCODES
// - 1 gives -1 instead of reading past the array. For example, SDL_SCANCODE_A gives 0,
// SDL_SCANCODE_UP gives 126, and SDL_SCANCODE_APPLICATION, absent from kKeys, gives -1.
int virtualKeyCode(SDL_Scancode scancode) {
    const int index = static_cast<int>(scancode);
    if (index < 0 || index >= SDL_NUM_SCANCODES) return -1;
    return keyTable()[static_cast<size_t>(index)];
}

// SDL's group masks cover both sides, so left or right Shift alone sets kShiftFlag. For example,
// KMOD_LSHIFT | KMOD_CAPS gives 0x20000 | 0x10000 = 0x30000; Num Lock, Mode and any other bits are
// dropped.
uint32_t modifierFlags(uint16_t sdlModifiers) {
    uint32_t flags = 0;
    if (sdlModifiers & KMOD_CAPS) flags |= kCapsLockFlag;
    if (sdlModifiers & KMOD_SHIFT) flags |= kShiftFlag;
    if (sdlModifiers & KMOD_CTRL) flags |= kControlFlag;
    if (sdlModifiers & KMOD_ALT) flags |= kAlternateFlag;
    if (sdlModifiers & KMOD_GUI) flags |= kCommandFlag;
    return flags;
}

uint32_t currentModifierFlags() {
    // The cast to 16 bits keeps every KMOD bit that modifierFlags tests.
    return modifierFlags(static_cast<uint16_t>(SDL_GetModState()));
}

// These are exactly the nine keys whose state modifierFlags reports, with both sides of each pair;
// Num Lock and Mode do not count as modifier keys here.
bool isModifierKey(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
        return true;
    default:
        return false;
    }
}

// The position list wins over the key code, so keypad 1 gives '1' whatever key code SDL reports
// for it. The list is searched in order and the first matching scancode decides.
uint32_t keyCharacter(SDL_Scancode scancode, SDL_Keycode key) {
    for (const CharacterEntry& entry : kCharacters)
        if (entry.scancode == scancode) return entry.character;
    // Key codes that SDL makes from a scancode carry SDLK_SCANCODE_MASK and have no character, so
    // Left Shift, for example, gives 0; SDLK_UNKNOWN and other non-positive codes give 0 too. Any
    // other code is itself the character: key 'a' gives 0x61.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK)) return 0;
    return static_cast<uint32_t>(key);
}

} // namespace platform
