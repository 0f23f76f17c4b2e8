/*
 * Draws the engine into the window when the frame timer asks for a frame, and passes SDL input to
 * the engine through a touch mapper and a key mapper. The constructor prepares GL, reads the
 * display rate, registers an event handler and a run-loop observer, then starts the timer. A timer
 * fire only sets m_needsDisplay; the observer draws a frame when that flag is set. Frames go
 * straight into the window buffer, or, when the view has its own frame, into an offscreen target
 * that is copied into place over the background. Any frame the presenter still holds is presented
 * before the engine, the frame or the animation state changes.
 */
#include "platform/GameOpenGLView.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstring>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/camera/Camera.h"
#include "platform/BackgroundView.h"
#include "platform/EngineKeyboardMapper.h"
#include "platform/EngineMouseToTouchMapper.h"
#include "platform/GLCheck.h"
#include "platform/GLWindow.h"
#include "platform/RunLoop.h"
#include "system/SystemLog.h"

namespace {

// Viewport size and screen size both become the view size; a camera the game does not have is
// skipped.
void setCameraSize(engine::Camera* camera, const Vector2<float>& size) {
    if (!camera) return;
    camera->viewport_size = size;
    camera->screen_size = size;
}

// Drivers that present nothing, so swapping never waits for a display.
bool driverHasNoDisplay() {
    // A null driver name counts as having a display.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

// The lambdas capture this, so the view must stay at its address. The frame timer's fire only
// marks the view dirty, and the hide-mouse timer is created without repeating.
GameOpenGLView::GameOpenGLView(platform::GLWindow& window, platform::RunLoop& loop)
    : m_window(window), m_loop(loop), m_frameTimer(loop, [this] { setNeedsDisplay(true); }),
      m_hideMouseTimer(loop, kHideMouseDelay, false, [this] { hideMouse(); }),
      m_presenter([this] { m_window.swapBuffers(); }) {
    prepareOpenGL();
    readDisplayRate();
    // The ids are kept so that the destructor can remove both callbacks before the captured this
    // becomes invalid.
    m_handlerId = m_loop.addEventHandler([this](const SDL_Event& event) { handleEvent(event); });
    m_observerId = m_loop.addObserver([this] { displayIfNeeded(); });
    // Animation starts even when prepareOpenGL failed; drawFrame does nothing until an engine is
    // set.
    startAnimation();
}

GameOpenGLView::~GameOpenGLView() {
    m_loop.removeEventHandler(m_handlerId);
    m_loop.removeObserver(m_observerId);
    // SDL's cursor visibility is global, so a cursor hidden by the idle timer is shown again here.
    if (m_mouseHidden) SDL_ShowCursor(SDL_ENABLE);
}

bool GameOpenGLView::prepareOpenGL() {
    if (!m_window.makeCurrent()) {
        platform::systemLog("GL context unavailable: %s", m_window.error().c_str());
        return false;
    }
    bool ready = true;
    const bool swapSet = SDL_GL_SetSwapInterval(1) == 0;
    // Any error still pending after the swap-interval call marks the context not ready, but set-up
    // carries on.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        platform::systemLog("%s", platform::glErrorText(error).c_str());
        ready = false;
    }
    if (!swapSet)
        platform::systemLog("swap interval 1 refused (%s): frames are paced to the display rate",
                            SDL_GetError());
    // When swaps do not wait for the display (interval refused, a different interval granted, or a
    // driver without a display), the limiter is told so and paces frames itself.
    if (!swapSet || SDL_GL_GetSwapInterval() != 1 || driverHasNoDisplay())
        m_frameTimer.limiter().setSwapWaits(false);
    if (!platform::isFixedFunctionContext()) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        platform::systemLog("GL context cannot draw with the fixed-function pipeline: %s",
                            version ? version : "no version");
        ready = false;
    }
    return ready;
}

void GameOpenGLView::setEngine(engine::Engine* engine) {
    // The old engine's touch and keys can no longer end: cancel and release
    // them before their mappers go.
    if (m_mouseMapper) m_mouseMapper->cancelTouch();
    if (m_keyboardMapper) m_keyboardMapper->releaseAllKeys();
    m_mouseMapper.reset();
    m_keyboardMapper.reset();
    presentPendingFrame();
    m_engine = engine;
    // A null engine leaves no mappers, so input reaches no game and drawFrame returns at once.
    if (!engine) return;
    m_mouseMapper = std::make_unique<EngineMouseToTouchMapper>(*engine, *this);
    m_keyboardMapper = std::make_unique<EngineKeyboardMapper>(*engine);
}

void GameOpenGLView::startAnimation() {
    m_frameTimer.start();
}

void GameOpenGLView::stopAnimation() {
    // Presenting first lets the last drawn frame reach the screen before the timer stops firing.
    presentPendingFrame();
    m_frameTimer.stop();
}

void GameOpenGLView::presentPendingFrame() {
    // A swap needs the context current; when it cannot be made current, the frame stays pending.
    if (m_presenter.hasPending() && m_window.makeCurrent()) m_presenter.presentPending();
}

void GameOpenGLView::displayIfNeeded() {
    if (!m_needsDisplay) return;
    // The flag is cleared first, so several fires between two loop turns lead to a single frame.
    m_needsDisplay = false;
    drawFrame();
}

void GameOpenGLView::drawFrame() {
    if (!m_engine) return;
    m_window.makeCurrent();
    // The cameras are resized on every frame, so a change of frame or window size reaches the game
    // at the next draw without any resize event.
    if (engine::Game* game = m_engine->getCurrentGame()) {
        const Vector2<float> viewSize = size();
        setCameraSize(game->getSceneCamera(), viewSize);
        setCameraSize(game->getWindowCamera(), viewSize);
    }
    // This loop-clock time feeds both the lateness test below and the limiter's next frame time.
    const double start = m_loop.now();
    const unsigned windowBuffer = bindWindowBuffer();
    const platform::Rect place = frame();
    // Offscreen drawing needs the view's own frame and a target that could be begun at that size;
    // otherwise the engine draws into windowBuffer directly.
    const bool offscreen = m_hasOwnFrame && m_offscreen.begin(static_cast<int>(place.width),
                                                              static_cast<int>(place.height));
    m_engine->runFrame();
    if (offscreen) {
        m_offscreen.end(windowBuffer);
        m_presenter.beginOwnDrawing();
        // A viewport of the whole window makes the driver take up the
        // window's current size (it follows a resize only then); the
        // renderer's own viewport, which its state cache remembers, is put back.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, m_window.width(), m_window.height());
        // The background fills the window, then the engine's image is copied at the frame's
        // position and size into windowBuffer.
        platform::BackgroundView::draw();
        m_offscreen.copyTo(static_cast<int>(place.x), static_cast<int>(place.y),
                           static_cast<int>(place.width), static_cast<int>(place.height),
                           windowBuffer);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    // The callback receives the count that includes this frame, so 1 for the first frame;
    // m_framesDrawn itself rises only at the end.
    if (m_frameDrawn) m_frameDrawn(m_framesDrawn + 1);
    // A frame longer than a display period is late: the next one starts at
    // once, and its step runs while the driver is still at this one.
    m_presenter.finishTurn(m_loop.now() - start > m_frameTimer.limiter().period());
    m_frameTimer.frameDrawn(start);
    ++m_framesDrawn;
}

unsigned GameOpenGLView::bindWindowBuffer() {
    if (m_window.surfaceLagsBehind() && m_windowStandIn.begin(m_window.width(), m_window.height()))
        return m_windowStandIn.framebuffer();
    if (m_windowStandIn.framebuffer() != 0) {
        m_windowStandIn.end();
        m_windowStandIn.release();
    }
    return 0;
}

Vector2<float> GameOpenGLView::size() const {
    const platform::Rect place = frame();
    return Vector2<float>(place.width, place.height);
}

platform::Rect GameOpenGLView::frame() const {
    if (m_hasOwnFrame) return m_frame;
    return {0.0f, 0.0f, static_cast<float>(m_window.width()),
            static_cast<float>(m_window.height())};
}

void GameOpenGLView::setFrame(const platform::Rect& frame) {
    presentPendingFrame();
    m_frame = frame;
    m_hasOwnFrame = true;
}

void GameOpenGLView::followWindow() {
    presentPendingFrame();
    m_hasOwnFrame = false;
    // The offscreen target is released only while the context is current; otherwise it is kept.
    if (m_window.makeCurrent()) m_offscreen.release();
}

bool GameOpenGLView::viewPoint(int x, int y, int& viewX, int& viewY) const {
    const platform::Rect place = frame();
    // The frame's top edge, counted from the window's top.
    const float top = static_cast<float>(m_window.height()) - (place.y + place.height);
    const float fx = static_cast<float>(x) - place.x;
    const float fy = static_cast<float>(y) - top;
    viewX = static_cast<int>(fx);
    viewY = static_cast<int>(fy);
    // Edges count as inside, so fx equal to the width is accepted; the test uses the float values,
    // not the truncated ints.
    return fx >= 0.0f && fy >= 0.0f && fx <= place.width && fy <= place.height;
}

void GameOpenGLView::handleEvent(const SDL_Event& event) {
    // Each event type carries its own windowID, so events of other windows are filtered case by
    // case.
    const uint32_t id = m_window.windowID();
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.windowID == id) keyDown(event.key);
        break;
    case SDL_KEYUP:
        if (event.key.windowID == id) keyUp(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == id) mouseButton(event.button);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == id) mouseMotion(event.motion);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.windowID == id) {
            if (m_mouseMapper) m_mouseMapper->scrollWheel(event.wheel);
            resetHideMouseTimer();
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == id) windowEvent(event.window);
        break;
    default:
        break;
    }
}

void GameOpenGLView::resetHideMouseTimer() {
    // This is called on every mouse input, so the cursor hides only once kHideMouseDelay passes
    // with no further button, wheel or motion input.
    m_hideMouseTimer.schedule();
}

void GameOpenGLView::hideMouse() {
    // The timer is stopped until the next mouse input schedules it again.
    m_hideMouseTimer.invalidate();
    SDL_ShowCursor(SDL_DISABLE);
    m_mouseHidden = true;
}

void GameOpenGLView::keyDown(const SDL_KeyboardEvent& event) {
    // Presses with the GUI key belong to the menu handling.
    if (event.keysym.mod & KMOD_GUI) return;
    if (m_keyboardMapper) m_keyboardMapper->keyDown(event);
}

void GameOpenGLView::keyUp(const SDL_KeyboardEvent& event) {
    // Releases are forwarded even with GUI held, so a key pressed before GUI was held still ends.
    if (m_keyboardMapper) m_keyboardMapper->keyUp(event);
}

void GameOpenGLView::mouseButton(const SDL_MouseButtonEvent& event) {
    int vx = 0, vy = 0;
    // A press on the bars beside a fullscreen view reaches no game.
    const bool inside = viewPoint(event.x, event.y, vx, vy);
    // A release outside the frame still reaches the mapper, so a touch begun inside can end.
    if (m_mouseMapper && (inside || event.type == SDL_MOUSEBUTTONUP)) {
        if (event.type == SDL_MOUSEBUTTONDOWN)
            m_mouseMapper->mouseDown(event);
        else
            m_mouseMapper->mouseUp(event);
    }
    resetHideMouseTimer();
}

void GameOpenGLView::mouseMotion(const SDL_MouseMotionEvent& event) {
    if (m_mouseHidden) {
        SDL_ShowCursor(SDL_ENABLE);
        m_mouseHidden = false;
    }
    // Motion reaches the engine only while a button is held (non-zero state); plain moves only
    // show the cursor and restart the hide timer.
    if (m_mouseMapper && event.state != 0) m_mouseMapper->mouseDragged(event);
    resetHideMouseTimer();
}

void GameOpenGLView::windowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The touch is kept when a left release may still arrive (the mouse is captured or one is
        // queued), so that release ends it instead.
        if (m_mouseMapper && !leftReleaseCanStillCome()) m_mouseMapper->cancelTouch();
        if (m_keyboardMapper) m_keyboardMapper->releaseAllKeys();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (m_mouseMapper && !leftReleaseCanStillCome()) m_mouseMapper->cancelTouch();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // A window moved to another display may now have a different refresh rate.
        readDisplayRate();
        break;
    default:
        break;
    }
}

bool GameOpenGLView::leftReleaseCanStillCome() const {
    if (SDL_GetWindowFlags(m_window.window()) & SDL_WINDOW_MOUSE_CAPTURE) return true;
    // At most 64 queued releases are looked at; peeking leaves them in the queue for normal
    // handling.
    SDL_Event pending[64];
    const int count =
        SDL_PeepEvents(pending, 64, SDL_PEEKEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP);
    for (int i = 0; i < count; ++i)
        if (pending[i].button.button == SDL_BUTTON_LEFT &&
            pending[i].button.windowID == m_window.windowID())
            return true;
    return false;
}

void GameOpenGLView::readDisplayRate() {
    SDL_DisplayMode mode{};
    int rate = 0;
    // A rate of 0 means unknown, and the display's current mode is tried next; if both attempts
    // fail, 0 is passed on to the limiter.
    if (SDL_GetWindowDisplayMode(m_window.window(), &mode) == 0) rate = mode.refresh_rate;
    if (rate <= 0) {
        const int display = SDL_GetWindowDisplayIndex(m_window.window());
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
            rate = mode.refresh_rate;
    }
    m_frameTimer.limiter().setDisplayRate(rate);
}
