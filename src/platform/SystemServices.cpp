#include "platform/SystemServices.h"

#include <cstdio>

#include "engine/Analytics.h"
#include "engine/Random.h"
#include "engine/Timer.h"
#include "engine/audio/Audio.h"
#include "game/GameEvent.h"
#include "game/IntegrityData.h"
#include "game/MainGame.h"
#include "game/UserData.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameModule.h"
#include "platform/GameAppDelegate.h"
#include "platform/GameOpenGLView.h"
#include "platform/GameWindow.h"
#include "platform/RunLoop.h"
#include "platform/UrlOpener.h"
#include "resources/Files.h"
#include "script/LuaState.h"
#include "sound/DesktopAudio.h"
#include "system/UserDefaults.h"

namespace platform {

namespace {

const char kManifest[] = "manifest.json";

UserDefaults& defaults() {
    return UserDefaults::standard();
}

} // namespace

SystemServices::SystemServices(GameWindow& window, GameOpenGLView& view, RunLoop& loop,
                               UrlOpener& opener)
    : m_window(window), m_view(view), m_loop(loop), m_opener(opener) {
    // Made now, the event object outlives the delegate that unsubscribes
    // from it at exit (function-local statics end in reverse order).
    zv::onGameEvent();
}

bool SystemServices::hasDefault(const std::string& key) {
    return defaults().hasObject(key);
}

int64_t SystemServices::integerDefault(const std::string& key) {
    return defaults().integerForKey(key);
}

bool SystemServices::boolDefault(const std::string& key) {
    return defaults().boolForKey(key);
}

void SystemServices::setIntegerDefault(const std::string& key, int64_t value) {
    defaults().setInteger(key, value);
}

void SystemServices::setBoolDefault(const std::string& key, bool value) {
    defaults().setBool(key, value);
}

void SystemServices::synchronizeDefaults() {
    defaults().synchronize();
}

void SystemServices::centerWindow() {
    m_window.center();
}

// The window's events reach the delegate through the application's
// activity listener list, which main() sets up.
void SystemServices::setWindowDelegate(GameAppDelegate*) {}

Rect SystemServices::windowFrame() {
    return m_window.frame();
}

void SystemServices::setWindowFrame(const Rect& frame) {
    m_window.setFrame(frame);
}

Rect SystemServices::screenFrame() {
    return m_window.screenFrame();
}

bool SystemServices::enterFullscreen(const std::string& title) {
    if (!m_window.setFullscreen(true)) return false;
    m_window.setTitle(title);
    return true;
}

void SystemServices::leaveFullscreen() {
    if (!m_window.isFullscreen()) return;
    m_window.setFullscreen(false);
    m_window.setTitle(GLWindow::Options().title);
    m_view.followWindow();
}

Rect SystemServices::viewFrame() {
    return m_view.frame();
}

// Windowed, the view fills its window whatever its size becomes; in
// fullscreen it keeps the rectangle it is given.
void SystemServices::setViewFrame(const Rect& frame) {
    if (m_window.isFullscreen())
        m_view.setFrame(frame);
    else
        m_view.followWindow();
}

void SystemServices::setViewEngine() {
    m_view.setEngine(&zv::ZorvexEngine::get());
}

void SystemServices::startAnimation() {
    m_view.startAnimation();
}

void SystemServices::stopAnimation() {
    m_view.stopAnimation();
}

void SystemServices::installSilentAnalyticsHooks() {
    setAnalyticsHooks(getSilentAnalyticsHooks());
}

// Colours are drawn with their alpha already; nothing to switch here.
void SystemServices::setIgnoresAlpha() {}

void SystemServices::startTimer() {
    timer::start();
}

void SystemServices::seedRandom(int seed) {
    ::seedRandom(seed);
}

bool SystemServices::checkManifestDigest() {
    return zv::checkManifestDigest(kManifest);
}

void SystemServices::loadManifest() {
    engine::Files::get().loadManifest(kManifest);
}

void SystemServices::setExpectedDigests() {
    engine::Files::get().setExpectedDigests(zv::buildScriptDigestTable());
}

bool SystemServices::initializeLua() {
    // A state without the game classes cannot run the game.
    return lua::initialize(false, nullptr, "scripts") && zv::gameModuleBound();
}

// The desktop's sound device and the preferences' switches, then the front
// itself (the silent one when no device opens).
void SystemServices::startAudio() {
    platform::installDesktopAudio();
    engine::Audio::get();
}

void SystemServices::startUserData() {
    zv::UserData::get();
}

std::string SystemServices::engineInitialize() {
    zv::ZorvexEngine& engine = zv::ZorvexEngine::get();
    engine.initialize();
    return engine.startFailure();
}

void SystemServices::engineCreated() {
    zv::ZorvexEngine::get().created();
}

void SystemServices::subscribeGameEvents(GameAppDelegate* delegate) {
    zv::onGameEvent().subscribe(evt::makeCallback(delegate, &GameAppDelegate::onGameEvent));
}

void SystemServices::unsubscribeGameEvents(GameAppDelegate* delegate) {
    zv::onGameEvent().unsubscribe(evt::makeCallback(delegate, &GameAppDelegate::onGameEvent));
}

void SystemServices::suspendAllAudio() {
    engine::Audio::get()->suspendAll();
}
void SystemServices::resumeAllAudio() {
    engine::Audio::get()->resumeAll();
}

engine::Game* SystemServices::currentGame() {
    return zv::ZorvexEngine::get().getCurrentGame();
}

void SystemServices::pauseGame(zv::MainGame& game) {
    game.onPause();
}

void SystemServices::openURL(const std::string& url) {
    m_opener.open(url);
}

// The loop ends after this turn and main returns: no engine, game or Lua
// teardown and no save of the user data run; the preferences are written
// when they have changes.
void SystemServices::terminate() {
    m_loop.requestQuit();
    if (defaults().dirty()) defaults().synchronize();
}

void SystemServices::reportError(const std::string& line) {
    std::fprintf(stderr, "zorvex: %s\n", line.c_str());
}

} // namespace platform
