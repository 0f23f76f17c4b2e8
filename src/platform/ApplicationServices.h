#pragma once
// What the application delegate asks of the layers below it: the
// preferences, the window and its screen, the view, the engine's start-up
// steps, audio, opening web pages and ending the application. The running
// program uses SystemServices; tests put a recorder in its place, which is
// how the start-up order and the handlers' effects are checked.
// Main thread only.

#include <cstdint>
#include <string>

#include "platform/DisplayGeometry.h"

namespace engine {
class Game;
}
namespace zv {
class MainGame;
}

namespace platform {

class GameAppDelegate;

class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // The standard preferences.
    virtual bool hasDefault(const std::string& key) = 0;
    virtual int64_t integerDefault(const std::string& key) = 0;
    virtual bool boolDefault(const std::string& key) = 0;
    virtual void setIntegerDefault(const std::string& key, int64_t value) = 0;
    virtual void setBoolDefault(const std::string& key, bool value) = 0;
    virtual void synchronizeDefaults() = 0;

    // The main window.
    virtual void centerWindow() = 0;
    virtual void setWindowDelegate(GameAppDelegate* delegate) = 0;
    virtual Rect windowFrame() = 0;
    virtual void setWindowFrame(const Rect& frame) = 0;
    // The frame of the screen the main window is on.
    virtual Rect screenFrame() = 0;

    // Fullscreen display: the whole screen with a black backdrop and the
    // title `title`; false when it could not be entered (nothing changed).
    virtual bool enterFullscreen(const std::string& title) = 0;
    // Back to the main window (nothing when not fullscreen).
    virtual void leaveFullscreen() = 0;

    // The game view.
    virtual Rect viewFrame() = 0;
    virtual void setViewFrame(const Rect& frame) = 0;
    virtual void setViewEngine() = 0;
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;

    // Start-up steps of the lower layers, in the names of their calls.
    virtual void installSilentAnalyticsHooks() = 0;
    virtual void setIgnoresAlpha() = 0;
    virtual void startTimer() = 0;
    virtual void seedRandom(int seed) = 0;
    virtual bool checkManifestDigest() = 0;
    virtual void loadManifest() = 0;
    virtual void setExpectedDigests() = 0;
    virtual bool initializeLua() = 0;
    virtual void startAudio() = 0;
    virtual void startUserData() = 0;
    // Empty when the game's script started, else why it did not (the
    // engine's startFailure).
    virtual std::string engineInitialize() = 0;
    virtual void engineCreated() = 0;
    virtual void subscribeGameEvents(GameAppDelegate* delegate) = 0;
    virtual void unsubscribeGameEvents(GameAppDelegate* delegate) = 0;

    // Audio: every service suspended or resumed (minimise and restore).
    virtual void suspendAllAudio() = 0;
    virtual void resumeAllAudio() = 0;

    // The engine's top game, or null; the script's "onPause" of a main game.
    virtual engine::Game* currentGame() = 0;
    virtual void pauseGame(zv::MainGame& game) = 0;

    // Opens a web page in the desktop's browser.
    virtual void openURL(const std::string& url) = 0;
    // Ends the application after the current turn of the loop.
    virtual void terminate() = 0;
    // One line for the person running the program (standard error).
    virtual void reportError(const std::string& line) = 0;
};

} // namespace platform
