// Keys as key events: the key codes, characters and modifier flags scripts
// expect, one event per press whatever the auto-repeat does, the release
// turning that same event into KeyUp, keys with the GUI key held going to
// the menu handling, and keys whose release cannot come getting one.

#include <gtest/gtest.h>

#include <functional>

#include "ViewFixture.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/KeyModifierState.h"
#include "platform/EngineKeyboardMapper.h"
#include "platform/KeyCodes.h"

namespace {

using engine::input::KeyEvent;

// Each case pairs a scancode with the code virtualKeyCode must return. Keys without a code return
// -1, and so do SDL_SCANCODE_UNKNOWN, SDL_NUM_SCANCODES and anything beyond it.
TEST(KeyCodeTableTest, KeysHaveTheVirtualKeyCodesScriptsExpect) {
    struct Case {
        SDL_Scancode scancode;
        int code;
    };
    // The script constants' key codes first, then other keys by position.
    const Case cases[] = {
        {SDL_SCANCODE_F1, 122},       {SDL_SCANCODE_F2, 120},
        {SDL_SCANCODE_F3, 99},        {SDL_SCANCODE_F4, 118},
        {SDL_SCANCODE_F5, 96},        {SDL_SCANCODE_F6, 97},
        {SDL_SCANCODE_F7, 98},        {SDL_SCANCODE_F8, 100},
        {SDL_SCANCODE_F9, 101},       {SDL_SCANCODE_UP, 126},
        {SDL_SCANCODE_DOWN, 125},     {SDL_SCANCODE_LEFT, 123},
        {SDL_SCANCODE_RIGHT, 124},    {SDL_SCANCODE_SPACE, 49},
        {SDL_SCANCODE_BACKSPACE, 51}, {SDL_SCANCODE_ESCAPE, 53},
        {SDL_SCANCODE_DELETE, 117},   {SDL_SCANCODE_PAGEUP, 116},
        {SDL_SCANCODE_PAGEDOWN, 121}, {SDL_SCANCODE_A, 0},
        {SDL_SCANCODE_S, 1},          {SDL_SCANCODE_Z, 6},
        {SDL_SCANCODE_Q, 12},         {SDL_SCANCODE_W, 13},
        {SDL_SCANCODE_P, 35},         {SDL_SCANCODE_M, 46},
        {SDL_SCANCODE_1, 18},         {SDL_SCANCODE_5, 23},
        {SDL_SCANCODE_6, 22},         {SDL_SCANCODE_0, 29},
        {SDL_SCANCODE_RETURN, 36},    {SDL_SCANCODE_TAB, 48},
        {SDL_SCANCODE_GRAVE, 50},     {SDL_SCANCODE_F10, 109},
        {SDL_SCANCODE_F11, 103},      {SDL_SCANCODE_F12, 111},
        {SDL_SCANCODE_HOME, 115},     {SDL_SCANCODE_END, 119},
        {SDL_SCANCODE_INSERT, 114},   {SDL_SCANCODE_LSHIFT, 56},
        {SDL_SCANCODE_RSHIFT, 60},    {SDL_SCANCODE_LCTRL, 59},
        {SDL_SCANCODE_LALT, 58},      {SDL_SCANCODE_LGUI, 55},
        {SDL_SCANCODE_RGUI, 54},      {SDL_SCANCODE_CAPSLOCK, 57},
        {SDL_SCANCODE_KP_ENTER, 76},  {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_9, 92},      {SDL_SCANCODE_APPLICATION, -1},
        {SDL_SCANCODE_AUDIONEXT, -1}, {SDL_SCANCODE_UNKNOWN, -1},
        {SDL_NUM_SCANCODES, -1},      {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 100), -1},
    };
    for (const Case& c : cases) {
        // The trace prints the scancode number so a failing case can be found.
        SCOPED_TRACE(static_cast<int>(c.scancode));
        EXPECT_EQ(platform::virtualKeyCode(c.scancode), c.code);
    }
}

// Character keys give their layout's character; the others the characters
// the scripts' desktop gives them by position.
TEST(KeyCodeTableTest, CharactersAreThoseOfTheScriptsDesktop) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode key;
        uint32_t character;
    };
    // Character keys follow the keycode, so SDL_SCANCODE_Q with SDLK_a gives 'a'. Other keys go by
    // scancode, so keypad 0 reporting SDLK_INSERT still gives '0'. Function and navigation keys
    // land from 0xF700 up, e.g. F1 0xF704 and F12 0xF70F, which is eleven further. Modifiers,
    // unknown keys and negative keycodes give 0.
    const Case cases[] = {
        {"letter (lower case whatever the modifiers)", SDL_SCANCODE_A, SDLK_a, 'a'},
        {"letter of another layout's place", SDL_SCANCODE_Q, SDLK_a, 'a'},
        {"digit", SDL_SCANCODE_7, SDLK_7, '7'},
        {"punctuation", SDL_SCANCODE_COMMA, SDLK_COMMA, ','},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, ' '},
        {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, '\r'},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, '\t'},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        {"layout character beyond ASCII", SDL_SCANCODE_2, 0xE9, 0xE9},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x7F},
        {"forward delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0xF728},
        {"up arrow", SDL_SCANCODE_UP, SDLK_UP, 0xF700},
        {"right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0xF703},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0xF704},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 0xF70F},
        {"insert is the help key", SDL_SCANCODE_INSERT, SDLK_INSERT, 0xF746},
        {"home", SDL_SCANCODE_HOME, SDLK_HOME, 0xF729},
        {"end", SDL_SCANCODE_END, SDLK_END, 0xF72B},
        {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0xF72D},
        {"num lock is keypad clear", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0xF739},
        {"keypad digit", SDL_SCANCODE_KP_4, SDLK_KP_4, '4'},
        {"keypad digit without num lock", SDL_SCANCODE_KP_0, SDLK_INSERT, '0'},
        {"keypad sign", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, '-'},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 3},
        {"modifier key", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0},
        {"key SDL knows by scancode only", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0},
        {"no key", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
        {"negative garbage", SDL_SCANCODE_UNKNOWN, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::keyCharacter(c.scancode, c.key), c.character);
    }
}

TEST(KeyCodeTableTest, ModifierFlagsUseBitsSixteenToTwenty) {
    struct Case {
        uint16_t mod;
        uint32_t flags;
    };
    // Left and right versions of a modifier fold into one flag: caps bit 16, shift 17, control 18,
    // alt 19, GUI 20. Num lock and mode add nothing, so 0xFFFF gives exactly bits 16 to 20, which
    // is 0x1F << 16.
    const Case cases[] = {
        {KMOD_NONE, 0},
        {KMOD_CAPS, 1u << 16},
        {KMOD_LSHIFT, 1u << 17},
        {KMOD_RSHIFT, 1u << 17},
        {KMOD_LCTRL, 1u << 18},
        {KMOD_RCTRL, 1u << 18},
        {KMOD_LALT, 1u << 19},
        {KMOD_RALT, 1u << 19},
        {KMOD_LGUI, 1u << 20},
        {KMOD_RGUI, 1u << 20},
        {KMOD_NUM, 0},
        {KMOD_MODE, 0},
        {KMOD_LSHIFT | KMOD_RCTRL | KMOD_NUM, (1u << 17) | (1u << 18)},
        {0xFFFF, 0x1Fu << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mod);
        EXPECT_EQ(platform::modifierFlags(c.mod), c.flags);
    }
}

TEST(KeyCodeTableTest, ModifierStateReadsTheKeyboardNow) {
    // setModifierSource makes KeyModifierState read its flags through currentModifierFlags. It
    // returns the previous source, which is put back before the checks.
    const auto previous = engine::input::setModifierSource(&platform::currentModifierFlags);
    const SDL_Keymod before = SDL_GetModState();
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_CAPS));
    // The state is built while SDL's mod state holds shift and caps, and the mod state is restored
    // right after. The checks below pass only if the state captured the flags when it was
    // constructed.
    engine::input::KeyModifierState state;
    SDL_SetModState(before);
    engine::input::setModifierSource(previous);
    EXPECT_TRUE(state.hasModifier(platform::kShiftFlag));
    EXPECT_TRUE(state.hasModifier(platform::kCapsLockFlag));
    // Neither control nor command was set, so the combined mask reads false.
    EXPECT_FALSE(state.hasModifier(platform::kControlFlag | platform::kCommandFlag));
}

class KeyMappingTest : public platform_test::ViewTest {
protected:
    KeyEvent* key() const { return only<KeyEvent>(); }
};

TEST_F(KeyMappingTest, PressQueuesKeyDownWithCodeCharacterAndModifiers) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint16_t mod;
        int32_t keycode;
        int8_t value;
        uint32_t modifiers;
    };
    // value is an int8_t, so it keeps only the character's low byte. Left arrow 0xF702 gives 0x02,
    // forward delete 0xF728 gives 0x28, 0xE9 reads as 0xE9 - 256 = -23, and 0x436 gives 0x36.
    // Shift leaves the letter lower case, and KMOD_NUM adds no flag.
    const Case cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0, 'a', 0},
        {"shifted letter keeps its plain character", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 0, 'a',
         platform::kShiftFlag},
        {"space with control and alt", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL | KMOD_RALT, 49,
         ' ', platform::kControlFlag | platform::kAlternateFlag},
        {"arrow: low byte of its private-use character", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE,
         123, 0x02, 0},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 51, 0x7F, 0},
        {"forward delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, 117, 0x28, 0},
        {"keypad digit", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, 89, '7', 0},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_CAPS, 53, 27, platform::kCapsLockFlag},
        {"character beyond ASCII reads negative", SDL_SCANCODE_2, 0xE9, KMOD_NONE, 19, -23, 0},
        {"character beyond 8 bits is cut", SDL_SCANCODE_SEMICOLON, 0x436, KMOD_NONE, 41, 0x36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pushKey(true, c.scancode, c.sym, c.mod);
        pump();
        KeyEvent* k = key();
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->type, KeyEvent::KeyDown);
        EXPECT_EQ(k->keycode, c.keycode);
        EXPECT_EQ(k->value, c.value);
        EXPECT_EQ(k->modifiers, c.modifiers);
        pushKey(false, c.scancode, c.sym, c.mod);
        frame();
        // After the release and one frame the event has gone, so each case starts with an empty
        // queue.
        EXPECT_TRUE(queued().empty());
    }
}

TEST_F(KeyMappingTest, HeldKeyIsOneEventThatAgesUntilItsReleaseTurnsItKeyUp) {
    pushKey(true, SDL_SCANCODE_UP, SDLK_UP);
    frame();
    KeyEvent* k = key();
    ASSERT_NE(k, nullptr);
    const int32_t id = k->getId();
    // The three auto-repeat presses neither queue new events nor reset the held event.
    for (int i = 0; i < 3; ++i)
        pushKey(true, SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, true); // auto-repeat
    frame();
    frame();
    ASSERT_EQ(key(), k);
    // Three frames have run since the press, so the held event has aged three frame lengths.
    EXPECT_NEAR(k->duration, 3 * platform_test::kFrame, 1e-6f);

    pushKey(false, SDL_SCANCODE_UP, SDLK_UP);
    pump();
    // The release changes the same event object to KeyUp instead of queuing a new one, and the
    // mapper stops holding the key.
    ASSERT_EQ(key(), k);
    EXPECT_EQ(k->type, KeyEvent::KeyUp);
    EXPECT_EQ(view->keyboardMapper()->heldKeyCount(), 0u);
    frame();
    // Once a frame has seen the KeyUp, the engine no longer has the event under its id.
    EXPECT_FALSE(engine.hasInputEvent(id));
}

TEST_F(KeyMappingTest, InputThatMakesNoKeyEvent) {
    struct Case {
        const char* name;
        std::function<void()> input;
    };
    // Each input is fed alone and must leave the queue empty.
    const Case cases[] = {
        {"release of a key never pressed", [&] { pushKey(false, SDL_SCANCODE_B, SDLK_b); }},
        {"key without a virtual key code",
         [&] { pushKey(true, SDL_SCANCODE_APPLICATION, SDLK_APPLICATION); }},
        {"auto-repeat without the press",
         [&] { pushKey(true, SDL_SCANCODE_C, SDLK_c, KMOD_NONE, true); }},
        {"press with the GUI key held (menu handling)",
         [&] { pushKey(true, SDL_SCANCODE_Q, SDLK_q, KMOD_LGUI); }},
        {"the GUI key itself", [&] { pushKey(true, SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI); }},
        // Modifier keys alone change the flags only.
        {"shift alone", [&] { pushKey(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT); }},
        {"control alone", [&] { pushKey(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL); }},
        {"alt alone", [&] { pushKey(true, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT); }},
        {"caps lock", [&] { pushKey(true, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS); }},
        {"right GUI key released",
         [&] { pushKey(false, SDL_SCANCODE_RGUI, SDLK_RGUI, KMOD_NONE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.input();
        pump();
        EXPECT_TRUE(queued().empty());
    }
    // No case left a key held, including the GUI key, the modifiers and the repeat without a
    // press.
    EXPECT_EQ(view->keyboardMapper()->heldKeyCount(), 0u);
}

TEST_F(KeyMappingTest, ReleaseWithTheGuiKeyHeldStillReleases) {
    pushKey(true, SDL_SCANCODE_W, SDLK_w);
    // This release carries KMOD_RGUI. Unlike a press made with GUI held, it still ends the W
    // press.
    pushKey(false, SDL_SCANCODE_W, SDLK_w, KMOD_RGUI);
    pump();
    KeyEvent* k = key();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->type, KeyEvent::KeyUp);
}

TEST_F(KeyMappingTest, KeysWhoseReleaseCannotComeAreReleased) {
    // Focus lost: every held key reads KeyUp and is retired after one frame.
    pushKey(true, SDL_SCANCODE_LEFT, SDLK_LEFT);
    pushKey(true, SDL_SCANCODE_SPACE, SDLK_SPACE);
    frame();
    ASSERT_EQ(queued().size(), 2u);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    for (auto* event : queued())
        EXPECT_EQ(engine::kindCast<KeyEvent>(event)->type, KeyEvent::KeyUp);
    // Focus loss turns both held events to KeyUp and empties the mapper's held keys. The next
    // frame retires both.
    EXPECT_EQ(view->keyboardMapper()->heldKeyCount(), 0u);
    frame();
    EXPECT_TRUE(queued().empty());

    // The same key pressed again while held: the earlier press ends.
    pushKey(true, SDL_SCANCODE_D, SDLK_d);
    frame();
    KeyEvent* first = key();
    ASSERT_NE(first, nullptr);
    // D is pressed again with no release. In the same pump the first event turns KeyUp and a fresh
    // KeyDown is queued after it.
    pushKey(true, SDL_SCANCODE_D, SDLK_d);
    pump();
    const auto events = queued();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], first);
    EXPECT_EQ(first->type, KeyEvent::KeyUp);
    EXPECT_EQ(engine::kindCast<KeyEvent>(events[1])->type, KeyEvent::KeyDown);
    pushKey(false, SDL_SCANCODE_D, SDLK_d);
    frame();
    // The first D press had already ended, so the single release ends the second one and the frame
    // leaves nothing.
    EXPECT_TRUE(queued().empty()) << "the release ends the second press";
}

TEST_F(KeyMappingTest, KeyDeletedByTheEngineIsNotTouchedAgain) {
    pushKey(true, SDL_SCANCODE_E, SDLK_e);
    pump();
    // The engine deletes the held E's event without telling the mapper. The following release and
    // focus loss must not reach that deleted event, and the mapper must still end with no held
    // keys.
    engine.clearInputEvents();
    pushKey(false, SDL_SCANCODE_E, SDLK_e);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(view->keyboardMapper()->heldKeyCount(), 0u);
}

} // namespace
