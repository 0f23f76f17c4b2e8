// The application's activity from window events: debounced focus loss,
// minimise and restore, close, and the quit request that SIGINT and
// SIGTERM become.

#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/AppActivity.h"

namespace {

using platform::AppActivity;

struct Recorder : platform::ActivityListener {
    std::string name;
    std::vector<std::string>* log;
    Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void applicationWillResignActive() override { log->push_back(name + " resign"); }
    void applicationDidBecomeActive() override { log->push_back(name + " active"); }
    void windowWillMiniaturize() override { log->push_back(name + " minimize"); }
    void windowDidDeminiaturize() override { log->push_back(name + " restore"); }
    void windowWillClose() override { log->push_back(name + " close"); }
};

SDL_Event windowEvent(uint8_t kind, uint32_t window = 7) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = kind;
    return e;
}

class AppActivityTest : public testing::Test {
protected:
    AppActivityTest() {
        activity.addListener(&audio);
        activity.addListener(&shell);
    }
    std::vector<std::string> log;
    Recorder audio{"audio", &log};
    Recorder shell{"shell", &log};
    AppActivity activity{7};
};

TEST_F(AppActivityTest, FocusLossCountsOnlyWhenItLasts) {
    // A loss that focus comes back from within the debounce time (the
    // shell's own fullscreen switch) changes nothing.
    activity.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 10.0);
    activity.poll(10.2);
    activity.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 10.25);
    activity.poll(11.0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(activity.isActive());

    // A lasting loss tells the listeners in order, audio first; a second
    // loss while inactive and a gain bring one resign and one activation.
    activity.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 20.0);
    EXPECT_EQ(activity.pendingDeadline(), 20.0 + AppActivity::kFocusDebounce);
    activity.poll(20.29);
    EXPECT_TRUE(log.empty());
    activity.poll(20.3);
    activity.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 21.0);
    activity.poll(22.0);
    activity.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 23.0);
    activity.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 23.5);
    EXPECT_EQ(log, (std::vector<std::string>{"audio resign", "shell resign", "audio active",
                                             "shell active"}));
}

TEST_F(AppActivityTest, MinimiseRestoreCloseAndOtherWindows) {
    const std::vector<std::pair<SDL_Event, const char*>> steps = {
        {windowEvent(SDL_WINDOWEVENT_RESTORED), nullptr}, // not minimised: nothing
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), "minimize"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), nullptr},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED, 8), nullptr}, // another window
        {windowEvent(SDL_WINDOWEVENT_RESTORED), "restore"},
        {windowEvent(SDL_WINDOWEVENT_CLOSE, 8), nullptr},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), "close"},
    };
    for (const auto& step : steps) {
        log.clear();
        activity.handleEvent(step.first, 0.0);
        if (step.second)
            EXPECT_EQ(log, (std::vector<std::string>{std::string("audio ") + step.second,
                                                     std::string("shell ") + step.second}));
        else
            EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST_F(AppActivityTest, TerminationSignalsArriveAsClose) {
    // SDL turns SIGINT and SIGTERM into a quit event once its events are up.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (int signal : {SIGTERM, SIGINT}) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        log.clear();
        ASSERT_EQ(std::raise(signal), 0);
        SDL_Event event;
        bool quit = false;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
            activity.handleEvent(event, 0.0);
        }
        EXPECT_TRUE(quit) << signal;
        EXPECT_EQ(log, (std::vector<std::string>{"audio close", "shell close"})) << signal;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
