#pragma once
// The application services of the running program: the standard
// preferences, the main window and its screen, the game view, the start-up
// calls of the engine, scripts, resources and game layers, opening web pages
// with the desktop's opener, and ending the main loop.

#include "platform/ApplicationServices.h"

class GameOpenGLView;

namespace platform {

class GameWindow;
class RunLoop;
class UrlOpener;

class SystemServices : public ApplicationServices {
public:
    // None of these is owned; all must outlive the services.
    SystemServices(GameWindow& window, GameOpenGLView& view, RunLoop& loop, UrlOpener& opener);

    bool hasDefault(const std::string& key) override;
    int64_t integerDefault(const std::string& key) override;
    bool boolDefault(const std::string& key) override;
    void setIntegerDefault(const std::string& key, int64_t value) override;
    void setBoolDefault(const std::string& key, bool value) override;
    void synchronizeDefaults() override;

    void centerWindow() override;
    void setWindowDelegate(GameAppDelegate* delegate) override;
    Rect windowFrame() override;
    void setWindowFrame(const Rect& frame) override;
    Rect screenFrame() override;
    bool enterFullscreen(const std::string& title) override;
    void leaveFullscreen() override;

    Rect viewFrame() override;
    void setViewFrame(const Rect& frame) override;
    void setViewEngine() override;
    void startAnimation() override;
    void stopAnimation() override;

    void installSilentAnalyticsHooks() override;
    void setIgnoresAlpha() override;
    void startTimer() override;
    void seedRandom(int seed) override;
    bool checkManifestDigest() override;
    void loadManifest() override;
    void setExpectedDigests() override;
    bool initializeLua() override;
    void startAudio() override;
    void startUserData() override;
    std::string engineInitialize() override;
    void engineCreated() override;
    void subscribeGameEvents(GameAppDelegate* delegate) override;
    void unsubscribeGameEvents(GameAppDelegate* delegate) override;

    void suspendAllAudio() override;
    void resumeAllAudio() override;

    engine::Game* currentGame() override;
    void pauseGame(zv::MainGame& game) override;

    void openURL(const std::string& url) override;
    void terminate() override;
    void reportError(const std::string& line) override;

private:
    GameWindow& m_window;
    GameOpenGLView& m_view;
    RunLoop& m_loop;
    UrlOpener& m_opener;
};

} // namespace platform
