// The application delegate against recording services: the start-up order,
// the launch count, the saved display mode, the game events (published by a
// real script on the real channel), web pages left from fullscreen, and
// activity before and after start-up.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "game/GameEvent.h"
#include "game/MainGame.h"
#include "game/bindings/GameModule.h"
#include "platform/GameAppDelegate.h"
#include "platform/RecordingServices.h"
#include "script/LuaState.h"

namespace {

using platform::GameAppDelegate;
using platform::Rect;
using platform_test::RecordingServices;
using Calls = std::vector<std::string>;

// services is declared before delegate, so it is fully built when the delegate is constructed with
// it; every call the delegate makes through it is recorded as a string in services.calls, and the
// tests compare those lists.
class GameAppDelegateTest : public testing::Test {
protected:
    RecordingServices services;
    GameAppDelegate delegate{services};

    // Start-up, with the calls it made forgotten afterwards.
    void start() {
        // Clearing the record after start-up leaves only the calls made by the step under test, so
        // a test can compare whole lists without repeating the start-up sequence.
        delegate.applicationDidFinishLaunching();
        services.calls.clear();
    }
};

TEST_F(GameAppDelegateTest, StartUpRunsItsStepsInOrder) {
    delegate.applicationDidFinishLaunching();
    // The list is compared whole, so adding, dropping or reordering any start-up step fails here;
    // "leaveFullscreen" is expected last even though the delegate ends up windowed.
    const Calls expected = {"setInteger __launch_count=1",
                            "synchronize",
                            "center",
                            "setDelegate",
                            "analytics",
                            "ignoresAlpha",
                            "timer",
                            "seed",
                            "checkManifest",
                            "loadManifest",
                            "digests",
                            "lua",
                            "audio",
                            "userData",
                            "initialize",
                            "created",
                            "subscribe",
                            "setEngine",
                            "leaveFullscreen"};
    EXPECT_EQ(services.calls, expected);
    EXPECT_TRUE(delegate.isStarted());
    EXPECT_FALSE(delegate.isFullscreen());
    // Start-up records no "setBool" call, so no saved mode exists until a toggle stores one.
    EXPECT_FALSE(services.hasDefault(GameAppDelegate::kFullscreenKey))
        << "the display mode is stored only when it is chosen";
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(GameAppDelegateTest, LaunchCountCentresOnlyTheFirstLaunch) {
    struct Case {
        bool stored;
        int64_t before;
        int64_t after;
        bool centred;
    };
    // The count after launch is one more than the stored value, with an unset value counting as 0,
    // and "center" is called only when the new count is exactly 1: 0 gives 1 and centres, 5 gives
    // 6 and does not, -1 gives 0 and does not. The maximum stays the maximum instead of wrapping
    // round, and the minimum becomes minimum + 1.
    const Case cases[] = {
        {false, 0, 1, true},
        {true, 5, 6, false},
        {true, 0, 1, true},
        {true, -1, 0, false},
        {true, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), false},
        {true, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() + 1,
         false}};
    for (const Case& c : cases) {
        // Each case gets its own services and delegate, so no stored count or recorded call
        // carries over from the case before.
        RecordingServices s;
        if (c.stored) s.integers[GameAppDelegate::kLaunchCountKey] = c.before;
        GameAppDelegate d(s);
        d.applicationDidFinishLaunching();
        EXPECT_EQ(s.integers[GameAppDelegate::kLaunchCountKey], c.after) << c.before;
        EXPECT_EQ(s.count("center"), c.centred ? 1 : 0) << c.before;
    }
}

TEST_F(GameAppDelegateTest, SavedDisplayModeIsRestored) {
    // With the stored mode set to fullscreen, start-up enters it without a toggle. The 675 x 900
    // view keeps the 480 x 640 window's 3:4 ratio, and lastViewFrame keeps the windowed frame that
    // a later toggle brings back.
    services.bools[GameAppDelegate::kFullscreenKey] = true;
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.isFullscreen());
    EXPECT_EQ(services.title, GameAppDelegate::kFullscreenTitle);
    EXPECT_EQ(services.view, (Rect{383, 0, 675, 900}));
    EXPECT_EQ(delegate.lastViewFrame(), (Rect{0, 0, 480, 640}));
    EXPECT_EQ(services.count("setBool __fullscreen=YES"), 0) << "restoring stores nothing";
}

TEST_F(GameAppDelegateTest, ManifestMismatchReportsOnceAndStartsWithoutSchemes) {
    // When the manifest check fails, one error is reported, loading the manifest and its digests
    // is skipped, and the rest of start-up still runs.
    services.manifestMatches = false;
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(services.errors, Calls{"manifest check failed"});
    EXPECT_EQ(services.count("loadManifest") + services.count("digests"), 0);
    EXPECT_EQ(services.count("lua"), 1) << "start-up goes on";
    EXPECT_EQ(services.count("created"), 1);
    EXPECT_TRUE(delegate.isStarted());
}

TEST_F(GameAppDelegateTest, WithoutALuaStateTheEngineStepsAreSkipped) {
    // Without a Lua state, only "initialize" and "created" are dropped. Comparing only(...) with
    // the same names checks that the other engine steps still ran, in this order.
    services.luaWorks = false;
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(services.count("initialize") + services.count("created"), 0);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("Lua state"), std::string::npos);
    EXPECT_EQ(services.only({"audio", "userData", "subscribe", "setEngine"}),
              (Calls{"audio", "userData", "subscribe", "setEngine"}));
    EXPECT_TRUE(delegate.isStarted());
}

// Whether a game can run: told once on standard error with the reason,
// start-up still completes (the window shows), and the program reads the
// answer for its exit status.
TEST_F(GameAppDelegateTest, AStartThatRunsNoGameSaysWhy) {
    struct Case {
        const char* name;
        bool luaWorks;
        const char* startFailure;
        Calls errors;
    };
    // An empty startFailure stands for a script that started. A failure text is reported with the
    // prefix "no game runs: ", and runsAGame is true exactly when nothing was reported. In every
    // case, setEngine is still called once and start-up completes.
    const Case cases[] = {
        {"the game's script started", true, "", {}},
        {"the script failed",
         true,
         "engine.bindEngine failed: engine.lua:3: boom",
         {"no game runs: engine.bindEngine failed: engine.lua:3: boom"}},
        {"no Lua state",
         false,
         "",
         {"the Lua state could not be set up: the game's scripts do not run"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServices fresh;
        fresh.luaWorks = c.luaWorks;
        fresh.startFailure = c.startFailure;
        GameAppDelegate starting(fresh);
        starting.applicationDidFinishLaunching();
        EXPECT_EQ(fresh.errors, c.errors);
        EXPECT_EQ(starting.runsAGame(), c.errors.empty());
        EXPECT_TRUE(starting.isStarted());
        EXPECT_EQ(fresh.count("setEngine"), 1);
    }
}

TEST_F(GameAppDelegateTest, ToggleStoresTheModeReached) {
    // Each toggle stores the mode it reached and then synchronizes. Going back to windowed
    // restores the saved windowed frame (0, 0, 480, 640) and the game's title.
    start();
    delegate.toggleFullscreen();
    EXPECT_TRUE(delegate.isFullscreen());
    EXPECT_TRUE(services.bools[GameAppDelegate::kFullscreenKey]);
    EXPECT_EQ(services.only({"enterFullscreen", "setBool __fullscreen=YES", "synchronize"}),
              (Calls{"enterFullscreen", "setBool __fullscreen=YES", "synchronize"}));

    delegate.toggleFullscreen();
    EXPECT_FALSE(delegate.isFullscreen());
    EXPECT_FALSE(services.bools[GameAppDelegate::kFullscreenKey]);
    EXPECT_EQ(services.view, (Rect{0, 0, 480, 640})) << "the windowed frame comes back";
    EXPECT_EQ(services.title, "Zorvex");

    // A switch the window system refuses stays windowed and stores so.
    services.fullscreenWorks = false;
    std::vector<std::string> log;
    // The sink catches debug-log lines only while it is in scope, so the refused switch's message
    // is seen here and nowhere else.
    dbg::ScopedSink sink([&log](const std::string& line) { log.push_back(line); });
    delegate.toggleFullscreen();
    EXPECT_FALSE(delegate.isFullscreen());
    EXPECT_FALSE(services.bools[GameAppDelegate::kFullscreenKey]);
    EXPECT_EQ(log, Calls{"Error going fullscreen"});
}

TEST_F(GameAppDelegateTest, FitToScreenOnlyEverShrinksTheWindow) {
    struct Case {
        float screenHeight;
        Rect before;
        Rect after;
    };
    // Only a screen shorter than the window changes it. At 600 the frame becomes 435 x 580, which
    // keeps a 3:4 ratio (435 / 580 = 0.75), and its origin stays at (10, 20). Equal or taller
    // screens leave the frame as it was, and no "setWindowFrame" call is made.
    const Case cases[] = {
        {600, {10, 20, 480, 662}, {10, 20, 435, 580}},
        {662, {10, 20, 480, 662}, {10, 20, 480, 662}}, // equal heights: unchanged
        {1080, {10, 20, 480, 662}, {10, 20, 480, 662}},
    };
    for (const Case& c : cases) {
        services.screen = {0, 0, 1000, c.screenHeight};
        services.window = c.before;
        services.calls.clear();
        delegate.fitToScreen();
        EXPECT_EQ(services.window, c.after) << c.screenHeight;
        EXPECT_EQ(services.count("setWindowFrame"), c.after == c.before ? 0 : 1) << c.screenHeight;
    }
}

TEST_F(GameAppDelegateTest, ActivityBeforeAndAfterStartUp) {
    // Before start-up: no animation restart and no onPause on becoming
    // active; restoring from the dock does both.
    zv::MainGame game;
    // A zv::MainGame as the current game is what makes activation send "onPause"; the plain
    // engine::Game further down gets none.
    services.game = &game;
    // Before start-up, becoming active does nothing, but restoring from the dock still resumes,
    // restarts the animation and pauses the game.
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(services.calls.empty());
    delegate.windowDidDeminiaturize();
    EXPECT_EQ(services.calls, (Calls{"resumeAll", "startAnimation", "onPause"}));

    start();
    // After start-up, resigning stops the animation, becoming active starts it again and pauses
    // the game, and miniaturizing suspends and stops.
    delegate.applicationWillResignActive();
    delegate.applicationDidBecomeActive();
    delegate.windowWillMiniaturize();
    EXPECT_EQ(services.calls,
              (Calls{"stopAnimation", "startAnimation", "onPause", "suspendAll", "stopAnimation"}));

    // A plain game gets no onPause.
    engine::Game plain;
    services.game = &plain;
    services.calls.clear();
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(services.calls, Calls{"startAnimation"});

    services.calls.clear();
    // Closing the window ends the application.
    delegate.windowWillClose();
    EXPECT_EQ(services.calls, Calls{"terminate"});
}

// Game events published by a script on the real channel.
class GameEventDispatchTest : public GameAppDelegateTest {
protected:
    void SetUp() override {
        // The game module binder is installed before the Lua state is made, and the delegate
        // subscribes before start-up, so events published by scripts from then on reach it.
        zv::installGameModuleBinder();
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        zv::onGameEvent().subscribe(callback());
        start();
    }
    void TearDown() override {
        // TearDown undoes SetUp in reverse order. callback() builds the same delegate and member
        // pair each time, which lets it remove the subscription SetUp added.
        zv::onGameEvent().unsubscribe(callback());
        lua::shutdown();
    }
    evt::Callback callback() { return evt::makeCallback(&delegate, &GameAppDelegate::onGameEvent); }
    // Publishes `context` (Lua text) and carries out what it asked for.
    void publish(const std::string& context) {
        // Publishing only queues requests, as the next test shows, so the calls cleared here are
        // from before; what is left afterwards comes from performPendingRequests alone.
        ASSERT_TRUE(lua::doString(("onGameEvent:publish(" + context + ")").c_str())) << context;
        services.calls.clear();
        delegate.performPendingRequests();
    }
};

TEST_F(GameEventDispatchTest, EachMessageAndItsEffects) {
    struct Case {
        const char* context;
        Calls calls;
    };
    const std::string store = GameAppDelegate::storeURL();
    // Messages are matched exactly: 'Quit' and 'quit ' do nothing. A message that is not a string,
    // a missing message, a context that is not a table, an empty context and nil all do nothing.
    // 'more_games' opens storeURL and 'facebook' opens socialURL.
    const Case cases[] = {
        {"GameContext(nil, {message = 'quit'})", {"terminate"}},
        {"GameContext(nil, {message = 'Quit'})", {}},
        {"GameContext(nil, {message = 'quit '})", {}},
        {"GameContext(nil, {message = 'more_games'})", {"openURL"}},
        {"GameContext(nil, {message = 'facebook'})", {"openURL"}},
        {"GameContext(nil, {message = 5})", {}},
        {"GameContext(nil, {})", {}},
        {"GameContext(nil, 'quit')", {}},
        {"GameContext()", {}},
        {"nil", {}},
    };
    for (const Case& c : cases) {
        publish(c.context);
        EXPECT_EQ(services.calls, c.calls) << c.context;
    }
    ASSERT_EQ(services.urls.size(), 2u);
    EXPECT_EQ(services.urls[0], store);
    EXPECT_EQ(services.urls[1], GameAppDelegate::socialURL());
    EXPECT_FALSE(delegate.goesFullscreenOnActive()) << "pages opened while windowed";

    publish("GameContext(nil, {message = 'fullscreen'})");
    EXPECT_EQ(services.calls,
              (Calls{"enterFullscreen", "setBool __fullscreen=YES", "synchronize"}));
}

TEST_F(GameEventDispatchTest, RequestsWaitUntilTheFrameStepHasReturned) {
    // Requests published during a script run wait until performPendingRequests, which carries them
    // out in the order they were published and leaves none pending.
    ASSERT_TRUE(lua::doString("onGameEvent:publish(GameContext(nil, {message = 'fullscreen'}))\n"
                              "onGameEvent:publish(GameContext(nil, {message = 'quit'}))"));
    EXPECT_TRUE(services.calls.empty());
    EXPECT_TRUE(delegate.hasPendingRequests());
    delegate.performPendingRequests();
    EXPECT_EQ(services.only({"enterFullscreen", "terminate"}),
              (Calls{"enterFullscreen", "terminate"}));
    EXPECT_FALSE(delegate.hasPendingRequests());
}

TEST_F(GameEventDispatchTest, NothingAskedAfterQuitIsCarriedOut) {
    // Once 'quit' is carried out, the later 'fullscreen' and 'more_games' are dropped rather than
    // left pending: no URL is opened and no mode is stored.
    ASSERT_TRUE(lua::doString("onGameEvent:publish(GameContext(nil, {message = 'quit'}))\n"
                              "onGameEvent:publish(GameContext(nil, {message = 'fullscreen'}))\n"
                              "onGameEvent:publish(GameContext(nil, {message = 'more_games'}))"));
    services.calls.clear();
    delegate.performPendingRequests();
    EXPECT_EQ(services.calls, Calls{"terminate"});
    EXPECT_TRUE(services.urls.empty());
    EXPECT_FALSE(services.hasDefault(GameAppDelegate::kFullscreenKey));
    EXPECT_FALSE(delegate.hasPendingRequests());
}

TEST_F(GameEventDispatchTest, MoreGamesInFullscreenComesBackOnActivation) {
    zv::MainGame game;
    services.game = &game;
    // 'more_games' in fullscreen leaves fullscreen, stores windowed and opens the page. The flag
    // it sets makes the next activation return to fullscreen, store it again, restart the
    // animation and pause the game. The flag is then cleared, so a later activation does not
    // switch modes.
    delegate.toggleFullscreen();
    ASSERT_TRUE(delegate.isFullscreen());

    publish("GameContext(nil, {message = 'more_games'})");
    EXPECT_FALSE(delegate.isFullscreen());
    EXPECT_FALSE(services.bools[GameAppDelegate::kFullscreenKey]);
    EXPECT_EQ(services.urls.size(), 1u);
    EXPECT_TRUE(delegate.goesFullscreenOnActive());
    EXPECT_EQ(services.only({"leaveFullscreen", "openURL"}), (Calls{"leaveFullscreen", "openURL"}));

    services.calls.clear();
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(delegate.isFullscreen());
    EXPECT_TRUE(services.bools[GameAppDelegate::kFullscreenKey]);
    EXPECT_FALSE(delegate.goesFullscreenOnActive());
    EXPECT_EQ(services.only({"enterFullscreen", "startAnimation", "onPause"}),
              (Calls{"enterFullscreen", "startAnimation", "onPause"}));

    // Nothing is pending any more: the next activation only restarts.
    services.calls.clear();
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(services.only({"enterFullscreen", "leaveFullscreen"}), Calls{});
}

} // namespace
