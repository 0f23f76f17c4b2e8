// Scripted input for unattended runs: what a file of steps reads as, and
// the SDL events it queues frame by frame.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/InputScript.h"

namespace {

using platform::InputScript;
using Kind = InputScript::Step::Kind;

// A good script with a comment line, a blank line and five steps yields exactly five steps, so
// comment and blank lines make none. Each bad script must fail with an error naming its line.
TEST(InputScriptTest, ReadsStepsAndNamesTheBadLine) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# a comment\n\n"
                             "3 click 240 300\n"
                             "4 key Escape\n"
                             "5 focus-lost\n"
                             "6 screenshot /tmp/a.png\n"
                             "9 quit\n",
                             error))
        << error;
    const auto& steps = script.steps();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, Kind::Click);
    EXPECT_EQ(steps[0].x, 240);
    EXPECT_EQ(steps[1].key, SDLK_ESCAPE);
    EXPECT_EQ(steps[2].windowEvent, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(script.screenshotsAt(6), std::vector<std::string>{"/tmp/a.png"});
    EXPECT_TRUE(script.quitsAfter(9));
    EXPECT_FALSE(script.quitsAfter(8));

    // Each pair is a script and the prefix its error must start with. The failures cover frame 0,
    // a non-number frame, a click missing y, an unknown key name, an unknown action, an extra
    // word, a screenshot without a file, negative frames and frame numbers too large.
    const std::pair<const char*, const char*> bad[] = {
        {"0 quit", "line 1"},
        {"x quit", "line 1"},
        {"3 click 1", "line 1"},
        {"1 quit\n2 key NoSuchKey", "line 2"},
        {"2 dance", "line 1"},
        {"2 quit now", "line 1"},
        {"2 screenshot", "line 1"},
        {"1 quit\n99999999999999999999999 quit", "line 2"},
        {"9223372036854775807 quit", "line 1"},
        {"1000000001 key Space", "line 1"},
        {"-5 quit", "line 1"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(script.parse(b.first, error)) << b.first;
        EXPECT_EQ(error.rfind(b.second, 0), 0u) << error;
        // A failed parse leaves no steps, even after the earlier successful parse filled five.
        EXPECT_TRUE(script.steps().empty());
    }
}

TEST(InputScriptTest, PressesComeBeforeTheirFrameAndReleasesOneFrameLater) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("2 click 10 20\n2 key Space\n3 close", error)) << error;
    // Window events are stored as 0x10000 plus their sub-event, so they stay distinct from
    // ordinary event types in one list. Keymap changes are skipped so only scripted events are
    // compared.
    auto drain = [] {
        std::vector<uint32_t> types;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT)
                types.push_back(0x10000 + e.window.event);
            else if (e.type != SDL_KEYMAPCHANGED)
                types.push_back(e.type);
        }
        return types;
    };
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Frame 1 has no steps, so nothing is queued.
    script.pushEventsBefore(1, 5);
    EXPECT_TRUE(drain().empty());
    script.pushEventsBefore(2, 5);
    // Frame 2's presses come before that frame: the click gives a motion to its point, then a
    // button down, and the key gives a key down.
    EXPECT_EQ(drain(), (std::vector<uint32_t>{SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_KEYDOWN}));
    script.pushEventsBefore(3, 5);
    // The releases of frame 2's click and key arrive before frame 3, followed by frame 3's close
    // window event.
    EXPECT_EQ(drain(), (std::vector<uint32_t>{SDL_MOUSEBUTTONUP, SDL_KEYUP,
                                              0x10000 + SDL_WINDOWEVENT_CLOSE}));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
