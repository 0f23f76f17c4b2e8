// Modifier masks on key events and on the current modifier state read from
// the platform's source.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/KeyModifierState.h"

namespace {

using engine::input::KeyEvent;
using engine::input::KeyModifierState;

// These are single distinct bits, so the cases build combined masks with | and can hold several at
// once.
constexpr uint32_t kCaps = 1u << 16;
constexpr uint32_t kShift = 1u << 17;
constexpr uint32_t kControl = 1u << 18;
constexpr uint32_t kAlt = 1u << 19;
constexpr uint32_t kCommand = 1u << 20;

// This is what the installed source reports. A test sets it before constructing a
// KeyModifierState, which reads the source at construction.
uint32_t g_held = 0;
uint32_t heldNow() {
    return g_held;
}

// Installs heldNow as the platform's source for one test.
class KeyModifierTest : public testing::Test {
protected:
    // setModifierSource returns the source it replaces. Keeping it lets the destructor put it back
    // for later tests.
    KeyModifierTest() : m_previous(engine::input::setModifierSource(&heldNow)) {}
    ~KeyModifierTest() override { engine::input::setModifierSource(m_previous); }

private:
    engine::input::ModifierSource m_previous;
};

// As the cases show, any is true when the first mask shares a bit with held. all is true when
// every mask in the list does, so an empty list is true and a zero mask always fails.
struct MaskCase {
    uint32_t held;
    std::vector<uint32_t> masks;
    bool any; // hasModifier of the first mask (masks non-empty)
    bool all; // hasModifiers of the whole list
};

// For example, held Shift|Control with {Alt, Shift} gives false for both: the first mask, Alt, is
// not held, and hasModifiers fails on it even though Shift is held.
const std::vector<MaskCase>& maskCases() {
    static const std::vector<MaskCase> cases = {
        {kShift | kControl, {}, false, true},
        {0, {}, false, true},
        {kShift | kControl, {0}, false, false},
        {kShift | kControl, {kShift}, true, true},
        {kShift | kControl, {kShift, kControl}, true, true},
        {kShift | kControl, {kShift, kAlt}, true, false},
        {kShift | kControl, {kAlt, kShift}, false, false},
        {kShift, {kShift | kAlt}, true, true}, // any bit of a mask counts
        {kCaps | kCommand, {kCommand, kCaps, kCommand}, true, true},
        {0xffffffffu, {kShift, 0}, true, false},
    };
    return cases;
}

// Each case is asked of a state read from the source and of a key event given the same bits
// directly. The failure message names the case by its held bits and mask count.
TEST_F(KeyModifierTest, StateAndKeyEventAnswerMaskQueriesAlike) {
    for (const MaskCase& c : maskCases()) {
        g_held = c.held;
        KeyModifierState state;
        KeyEvent key;
        key.modifiers = c.held;
        EXPECT_EQ(state.modifiers, c.held);
        EXPECT_EQ(state.hasModifiers(c.masks), c.all) << c.held << " / " << c.masks.size();
        EXPECT_EQ(key.hasModifiers(c.masks), c.all) << c.held << " / " << c.masks.size();
        // hasModifier takes only the first mask, so an empty list has nothing to ask.
        if (!c.masks.empty()) {
            EXPECT_EQ(state.hasModifier(c.masks[0]), c.any) << c.held;
            EXPECT_EQ(key.hasModifier(c.masks[0]), c.any) << c.held;
        }
    }
}

TEST_F(KeyModifierTest, RefreshReadsTheSourceAgain) {
    g_held = kShift;
    KeyModifierState state;
    g_held = kAlt;
    EXPECT_TRUE(state.hasModifier(kShift)); // read once, at construction
    state.refresh();
    EXPECT_FALSE(state.hasModifier(kShift));
    EXPECT_TRUE(state.hasModifier(kAlt));
}

TEST_F(KeyModifierTest, RemovingTheSourceReportsNothingHeld) {
    g_held = kShift;
    // Removing the source returns the one removed. With no source the state reads 0, so only the
    // empty list passes.
    EXPECT_EQ(engine::input::setModifierSource(nullptr), &heldNow);
    KeyModifierState state;
    EXPECT_EQ(state.modifiers, 0u);
    EXPECT_TRUE(state.hasModifiers({}));
    EXPECT_FALSE(state.hasModifiers({kShift}));
    // Getting nullptr back confirms that nothing was installed, and heldNow is in place again for
    // the fixture's destructor.
    EXPECT_EQ(engine::input::setModifierSource(&heldNow), nullptr);
}

// This test runs without the fixture and checks only the class identity.
TEST(KeyModifierState, IsItsOwnClassNotAnInputEvent) {
    KeyModifierState state;
    EXPECT_STREQ(state.getClassInfo()->name(), "KeyModifierState");
    EXPECT_FALSE(engine::isKindOf<engine::input::InputEvent>(&state));
    EXPECT_TRUE(engine::isExactly<KeyModifierState>(&state));
}

} // namespace
