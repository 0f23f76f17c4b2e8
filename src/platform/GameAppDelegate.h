#pragma once
// The application delegate: brings the system up in its fixed order, reacts
// to the application becoming active or inactive and to the main window
// being minimised, restored or closed, carries out the game events scripts
// send to the shell ("more_games", "facebook", "quit", "fullscreen"), and
// switches between windowed and fullscreen display.
//
// Everything it does to lower layers goes through ApplicationServices.
// Game events arrive in the middle of a frame step (inside a script call):
// they are queued and carried out by performPendingRequests, which the
// application runs once the frame step has returned, so that neither the
// display mode nor the application's end changes under a running script.
// Main thread only.

#include <string>
#include <vector>

#include "platform/AppActivity.h"
#include "platform/DisplayGeometry.h"

namespace zv {
class GameContext;
}

namespace platform {

class ApplicationServices;

class GameAppDelegate : public ActivityListener {
public:
    // The title of the fullscreen display.
    static constexpr const char* kFullscreenTitle = "Zorvex Gildmark Fullscreen";
    // Preference keys.
    static constexpr const char* kLaunchCountKey = "__launch_count";
    static constexpr const char* kFullscreenKey = "__fullscreen";
    // The two web pages (build settings).
    static const char* storeURL();
    static const char* socialURL();

    explicit GameAppDelegate(ApplicationServices& services);
    // Unsubscribes from the game events when start-up subscribed.
    ~GameAppDelegate() override;
    GameAppDelegate(const GameAppDelegate&) = delete;
    GameAppDelegate& operator=(const GameAppDelegate&) = delete;

    // The start-up, in this order: launch count (centring the window on the
    // first launch), the delegate, silent analytics, ignoring alpha, timer
    // and random seed, manifest digest check then manifest and script
    // digests, the Lua state, audio then user data, the engine's initialize
    // and created, the game-event subscription, the view's engine, the
    // view's frame, the saved display mode; then started.
    void applicationDidFinishLaunching();

    // Activity (AppActivity calls these).
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void windowWillMiniaturize() override;
    void windowDidDeminiaturize() override;
    void windowWillClose() override;

    // The game-event subscriber: queues the message of `context` when it
    // is one of the four the shell knows (compared exactly); anything else,
    // and a null context, is ignored.
    void onGameEvent(const zv::GameContext* context);
    // Carries out the queued game events in their order.
    void performPendingRequests();
    bool hasPendingRequests() const { return !m_pending.empty(); }

    // The web pages; fullscreen is left first and re-entered on return.
    void onMoreGames();
    void onFacebook();

    // Display modes.
    void toggleFullscreen();
    void goFullscreen();
    void goWindowed();
    void fitToScreen();

    // The menu's five actions. The first three do nothing; the file panels
    // of the last two do not exist in this window system, so they only log.
    void fileNew();
    void fileSave();
    void fileRevertToSaved();
    void fileOpen();
    void fileSaveAs();

    bool isFullscreen() const { return m_fullscreenOn; }
    bool goesFullscreenOnActive() const { return m_goFullscreenOnActive; }
    bool isStarted() const { return m_started; }
    // False once start-up has found that no game can run: no Lua state, or
    // the game's script did not start (both told through reportError). The
    // program then ends with a status that says so.
    bool runsAGame() const { return m_runsAGame; }
    const Rect& lastViewFrame() const { return m_lastViewFrame; }

private:
    void openPage(const char* url);
    // Re-enters fullscreen when a web page left it.
    void reenterPendingFullscreen();
    // "onPause" of a top main game.
    void pauseTopMainGame();

    ApplicationServices& m_services;
    bool m_fullscreenOn = false;
    bool m_goFullscreenOnActive = false;
    bool m_started = false;
    bool m_runsAGame = true;
    bool m_subscribed = false;
    Rect m_lastViewFrame;
    std::vector<std::string> m_pending;
};

} // namespace platform
