// How a run ends: at its frame limit, at its time limit (with or without
// the frame of its screenshot arriving), after the scripted quit, and what
// the exit status learns about screenshots. The loop reads a clock the test
// moves and frames are "drawn" by calling the run's end directly, so a
// minimised window (no frames at all) is simply a run in which none are.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/InputScript.h"
#include "platform/RunEnd.h"
#include "platform/RunLoop.h"

namespace {

using platform::InputScript;
using platform::RunEnd;
using platform::RunLoop;

class RunEndTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0); }
    ~RunEndTest() override {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    RunEnd::SaveFrame saver() {
        return [this](const std::string& file) {
            saved.push_back(file);
            return saveWorks;
        };
    }

    double now = 0.0;
    std::vector<std::string> saved;
    bool saveWorks = true;
};

struct Case {
    const char* name;
    double seconds;
    long frames;
    const char* screenshot;
    const char* script;
    // Frames drawn at these clock times, until the run asks to quit.
    std::vector<double> frameTimes;
    std::vector<double> laterTurns; // then the loop turns at these times, drawing nothing
    bool saveWorks;
    bool quits;                     // quit requested by the end
    std::vector<std::string> saves; // files written, in order
    bool screenshotsSaved;
};

TEST_F(RunEndTest, EndsAtItsLimitsWhateverIsDrawn) {
    const double grace = RunEnd::kFrameGrace;
    const Case cases[] = {
        {"time limit, nothing to save", 2.0, 0, "", "", {1.0}, {2.0}, true, true, {}, true},
        {"time limit waits for its screenshot's frame",
         2.0,
         0,
         "end.png",
         "",
         {1.0, 2.5},
         {},
         true,
         true,
         {"end.png"},
         true},
        {"time limit with no frame coming ends without the screenshot",
         2.0,
         0,
         "end.png",
         "",
         {1.0},
         {2.0, 2.0 + grace},
         true,
         true,
         {},
         false},
        {"no frame at all (minimised from the start)",
         2.0,
         0,
         "end.png",
         "",
         {},
         {2.0, 2.0 + grace},
         true,
         true,
         {},
         false},
        {"one frame late but within the grace",
         2.0,
         0,
         "end.png",
         "",
         {2.0, 2.0 + grace / 2},
         {2.0 + grace},
         true,
         true,
         {"end.png"},
         true},
        {"not yet at the grace's end",
         2.0,
         0,
         "end.png",
         "",
         {},
         {2.0, 2.0 + grace / 2},
         true,
         false,
         {},
         true},
        {"frame limit saves its last frame",
         0.0,
         3,
         "end.png",
         "",
         {0.1, 0.2, 0.3},
         {0.4},
         true,
         true,
         {"end.png"},
         true},
        {"a screenshot that cannot be written",
         0.0,
         1,
         "end.png",
         "",
         {0.1},
         {},
         false,
         true,
         {"end.png"},
         false},
        {"scripted screenshots, then the scripted quit",
         0.0,
         0,
         "",
         "1 screenshot a.png\n2 quit\n",
         {0.1, 0.2},
         {},
         true,
         true,
         {"a.png"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLoop caseLoop{[this] { return now; }};
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.script, error)) << error;
        saved.clear();
        saveWorks = c.saveWorks;
        now = 0.0;
        RunEnd::Limits limits;
        limits.seconds = c.seconds;
        limits.frames = c.frames;
        limits.screenshot = c.screenshot;
        RunEnd end(caseLoop, script, 0, limits, saver(), [] { return false; });
        end.start();
        for (double t : c.frameTimes) {
            if (caseLoop.quitRequested()) break;
            now = t;
            caseLoop.runOnce(0.0);
            if (caseLoop.quitRequested()) break;
            end.frameDrawn();
        }
        for (double t : c.laterTurns) {
            now = t;
            caseLoop.runOnce(0.0);
        }
        EXPECT_EQ(caseLoop.quitRequested(), c.quits);
        EXPECT_EQ(saved, c.saves);
        EXPECT_EQ(end.screenshotsSaved(), c.screenshotsSaved);
    }
}

// While the view draws nothing (minimised, inactive) frames still count at
// the display rate: the scripted input of each frame comes, and the frame
// limit and the scripted quit end the run; a screenshot due at a frame not
// drawn is not written. Drawn frames take the numbers that follow.
TEST_F(RunEndTest, FramesCountOnWhileNoneAreDrawn) {
    struct StoppedCase {
        const char* name;
        long frames;
        const char* screenshot;
        const char* script;
        bool resumeAtRestore;           // frames are drawn again after "restore"
        long framesAtEnd;               // frames counted when the run asked to quit
        std::vector<std::string> saves; // files written, in order
        bool screenshotsSaved;
    };
    const StoppedCase cases[] = {
        {"frame limit, minimised and restored",
         60,
         "end.png",
         "3 minimize\n40 restore\n",
         true,
         60,
         {"end.png"},
         true},
        {"frame limit, never restored", 20, "", "3 minimize\n", false, 20, {}, true},
        {"frame limit with its screenshot, never restored",
         20,
         "end.png",
         "3 minimize\n",
         false,
         20,
         {},
         false},
        {"scripted quit while minimised", 0, "", "3 minimize\n30 quit\n", false, 30, {}, true},
        {"scripted screenshot of a frame not drawn",
         0,
         "",
         "3 minimize\n10 screenshot a.png\n"
         "12 quit\n",
         false,
         12,
         {},
         false},
    };
    const double period = 0.01;
    for (const StoppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunLoop caseLoop{[this] { return now; }};
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.script, error)) << error;
        saved.clear();
        saveWorks = true;
        now = 0.0;
        RunEnd::Limits limits;
        limits.frames = c.frames;
        limits.screenshot = c.screenshot;
        limits.framePeriod = period;
        bool stopped = false;
        RunEnd end(caseLoop, script, 0, limits, saver(), [&] { return stopped; });
        end.start();
        // The window's events: drawing stops at "minimize" and comes back at
        // "restore" (when the case says so).
        for (int turn = 0; turn < 1000 && !caseLoop.quitRequested(); ++turn) {
            SDL_Event event;
            SDL_PumpEvents();
            while (SDL_PollEvent(&event))
                if (event.type == SDL_WINDOWEVENT) {
                    if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) stopped = true;
                    if (event.window.event == SDL_WINDOWEVENT_RESTORED && c.resumeAtRestore)
                        stopped = false;
                }
            now += period;
            caseLoop.runOnce(0.0);
            if (!stopped && !caseLoop.quitRequested()) end.frameDrawn();
        }
        // A frame limit whose screenshot never comes ends after the grace.
        now += RunEnd::kFrameGrace;
        caseLoop.runOnce(0.0);
        EXPECT_TRUE(caseLoop.quitRequested());
        EXPECT_EQ(end.frames(), c.framesAtEnd);
        EXPECT_EQ(saved, c.saves);
        EXPECT_EQ(end.screenshotsSaved(), c.screenshotsSaved);
    }
}

} // namespace
