#include "platform/GameAppDelegate.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "engine/ClassInfo.h"
#include "engine/DebugLog.h"
#include "engine/Game.h"
#include "game/GameContext.h"
#include "game/MainGame.h"
#include "platform/ApplicationServices.h"

#ifndef ZV_STORE_URL
#define ZV_STORE_URL "https://apps.zorvex.example/developer/"
#endif
#ifndef ZV_SOCIAL_URL
#define ZV_SOCIAL_URL "https://social.zorvex.example/zorvex.gildmark"
#endif

namespace platform {

namespace {

const char kMoreGames[] = "more_games";
const char kFacebook[] = "facebook";
const char kQuit[] = "quit";
const char kFullscreen[] = "fullscreen";

} // namespace

const char* GameAppDelegate::storeURL() {
    return ZV_STORE_URL;
}

const char* GameAppDelegate::socialURL() {
    return ZV_SOCIAL_URL;
}

GameAppDelegate::GameAppDelegate(ApplicationServices& services) : m_services(services) {}

GameAppDelegate::~GameAppDelegate() {
    if (m_subscribed) m_services.unsubscribeGameEvents(this);
}

void GameAppDelegate::applicationDidFinishLaunching() {
    ApplicationServices& s = m_services;
    // 1. Launch count; the first launch centres the window.
    const int64_t previous = s.hasDefault(kLaunchCountKey) ? s.integerDefault(kLaunchCountKey) : 0;
    // A count at the top of the range (a hand-edited file) stays there.
    s.setIntegerDefault(kLaunchCountKey,
                        previous < std::numeric_limits<int64_t>::max() ? previous + 1 : previous);
    s.synchronizeDefaults();
    if (s.integerDefault(kLaunchCountKey) == 1) s.centerWindow();
    // 2-5.
    s.setWindowDelegate(this);
    s.installSilentAnalyticsHooks();
    s.setIgnoresAlpha();
    s.startTimer();
    s.seedRandom(static_cast<int>(std::time(nullptr)));
    // 6. Only a manifest with the built-in digest declares schemes.
    if (s.checkManifestDigest()) {
        s.loadManifest();
        s.setExpectedDigests();
    } else {
        s.reportError("manifest check failed");
    }
    // 7-9. Without a Lua state the engine's script module cannot load:
    // its initialize and created are skipped rather than run on no state.
    const bool haveLua = s.initializeLua();
    s.startAudio();
    s.startUserData();
    if (haveLua) {
        const std::string failure = s.engineInitialize();
        s.engineCreated();
        if (!failure.empty()) {
            m_runsAGame = false;
            s.reportError("no game runs: " + failure);
        }
    } else {
        m_runsAGame = false;
        s.reportError("the Lua state could not be set up: the game's scripts do not run");
    }
    // 10-12.
    s.subscribeGameEvents(this);
    m_subscribed = true;
    s.setViewEngine();
    m_lastViewFrame = s.viewFrame();
    m_goFullscreenOnActive = false;
    // 13. The display mode last chosen; windowed when none was.
    if (s.hasDefault(kFullscreenKey)) {
        m_fullscreenOn = s.boolDefault(kFullscreenKey);
        if (m_fullscreenOn)
            goFullscreen();
        else
            goWindowed();
    } else {
        m_fullscreenOn = false;
        goWindowed();
    }
    // 14.
    m_started = true;
}

void GameAppDelegate::applicationWillResignActive() {
    m_services.stopAnimation();
}

void GameAppDelegate::reenterPendingFullscreen() {
    if (!m_goFullscreenOnActive) return;
    if (!m_fullscreenOn) toggleFullscreen();
    m_goFullscreenOnActive = false;
}

void GameAppDelegate::pauseTopMainGame() {
    if (auto* game = engine::kindCast<zv::MainGame>(m_services.currentGame()))
        m_services.pauseGame(*game);
}

void GameAppDelegate::applicationDidBecomeActive() {
    reenterPendingFullscreen();
    if (!m_started) return;
    m_services.startAnimation();
    pauseTopMainGame();
}

void GameAppDelegate::windowWillMiniaturize() {
    m_services.suspendAllAudio();
    m_services.stopAnimation();
}

void GameAppDelegate::windowDidDeminiaturize() {
    reenterPendingFullscreen();
    m_services.resumeAllAudio();
    m_services.startAnimation();
    pauseTopMainGame();
}

void GameAppDelegate::windowWillClose() {
    m_services.terminate();
}

void GameAppDelegate::onGameEvent(const zv::GameContext* context) {
    if (!context) return;
    const std::string message = context->getMessage();
    if (message == kMoreGames || message == kFacebook || message == kQuit || message == kFullscreen)
        m_pending.push_back(message);
}

void GameAppDelegate::performPendingRequests() {
    // A request may lead to more (none do today): take the queue first.
    std::vector<std::string> requests;
    requests.swap(m_pending);
    for (const std::string& message : requests) {
        if (message == kMoreGames) {
            onMoreGames();
        } else if (message == kFacebook) {
            onFacebook();
        } else if (message == kQuit) {
            // The application ends here: what was asked after it is not
            // carried out (no stored display mode, no browser started).
            m_services.terminate();
            return;
        } else if (message == kFullscreen) {
            toggleFullscreen();
        }
    }
}

void GameAppDelegate::openPage(const char* url) {
    if (m_fullscreenOn) {
        m_goFullscreenOnActive = true;
        toggleFullscreen();
    }
    m_services.openURL(url);
}

void GameAppDelegate::onMoreGames() {
    openPage(storeURL());
}

void GameAppDelegate::onFacebook() {
    openPage(socialURL());
}

void GameAppDelegate::toggleFullscreen() {
    if (m_fullscreenOn)
        goWindowed();
    else
        goFullscreen();
    // The mode actually reached: a failed switch stays windowed.
    m_services.setBoolDefault(kFullscreenKey, m_fullscreenOn);
    m_services.synchronizeDefaults();
}

void GameAppDelegate::goFullscreen() {
    const Rect screen = m_services.screenFrame();
    // The view's frame in the main window, before the fullscreen window
    // takes it (here the same window becomes screen-sized).
    const Rect windowed = m_services.viewFrame();
    if (!m_services.enterFullscreen(kFullscreenTitle)) {
        m_fullscreenOn = false;
        dbg::print("Error going fullscreen");
        return;
    }
    m_lastViewFrame = windowed;
    m_services.setViewFrame(fullscreenViewFrame(screen.width, screen.height));
    m_fullscreenOn = true;
}

void GameAppDelegate::goWindowed() {
    m_services.leaveFullscreen();
    m_services.setViewFrame(m_lastViewFrame);
    fitToScreen();
    m_fullscreenOn = false;
}

void GameAppDelegate::fitToScreen() {
    const Rect window = m_services.windowFrame();
    // The screen that holds the window.
    const Rect fitted = fitToScreenFrame(window, m_services.screenFrame().height);
    if (fitted != window) m_services.setWindowFrame(fitted);
}

} // namespace platform
