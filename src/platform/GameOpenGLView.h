#pragma once
// The one drawing surface of the game: the GL context of a window, driven by
// the engine. Its frame timer marks it for redrawing; at the end of the
// loop's turn it draws one frame: the top game's scene and window cameras
// get the view's size as viewport size and screen size, the engine runs
// its frame step, and the buffers swap (swap interval 1; where swapping
// does not wait for the display, the frame timer's limiter holds frames
// to the display rate instead). The swap goes through the view's frame
// presenter, which the engine's renderer should be (presenter() draws with
// the renderer set on it): a frame that took longer than a display period
// is presented when the next one starts drawing, so that the next frame
// step overlaps the driver's work on it.
//
// It forwards its window's mouse and key events to the input mappers (a
// key press with the GUI key held goes to the menu handling instead, of
// which there is none yet, while its release still reaches the mapper).
// When the window loses focus it releases the keys held, and it cancels
// the touch in progress when the window loses focus or the pointer leaves
// it mid-press, unless the release can still come. It hides the mouse
// cursor after 2.5 s without mouse activity over the window (the next
// movement shows it again).
//
// The view fills its window unless given a frame of its own (fullscreen
// display): it then draws at the frame's size into an offscreen target,
// paints the rest of the window black and puts its picture at the frame's
// place; mouse points are taken relative to the frame, and presses outside
// it reach no game. Where the window's GL surface keeps its first size when
// the window is resized (SDL's offscreen driver), the frames go to a
// framebuffer of the window's size instead, which screenshots read.
//
// Main thread only. The window and the loop must outlive the view; the
// engine given to setEngine must outlive the view or be replaced first.

#include <SDL_events.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/math/Vector2.h"
#include "platform/DisplayGeometry.h"
#include "platform/FramePresenter.h"
#include "platform/FrameTimer.h"
#include "platform/OffscreenTarget.h"
#include "platform/RunLoopTimer.h"

namespace engine {
class Engine;
}
namespace platform {
class GLWindow;
class RunLoop;
} // namespace platform

class EngineKeyboardMapper;
class EngineMouseToTouchMapper;

class GameOpenGLView {
public:
    // Seconds without mouse activity before the cursor hides.
    static constexpr double kHideMouseDelay = 2.5;

    // Sets GL up (prepareOpenGL), reads the display's refresh rate for the
    // frame limiter, starts the animation, and joins the loop (an event
    // handler and an observer that draws when a redraw was asked for).
    GameOpenGLView(platform::GLWindow& window, platform::RunLoop& loop);
    ~GameOpenGLView();
    GameOpenGLView(const GameOpenGLView&) = delete;
    GameOpenGLView& operator=(const GameOpenGLView&) = delete;

    // Makes the context current and sets the swap interval to 1, then
    // checks GL: a pending GL error is written to the system log as its
    // text, and so is a refused swap interval (the limiter then paces
    // frames) or a context that cannot draw fixed-function. True when the
    // context is current, can draw fixed-function and reported no error.
    bool prepareOpenGL();

    engine::Engine* engine() const { return m_engine; }
    // Replaces both input mappers with new ones for `engine` (the earlier
    // ones first cancel their touch and release their keys, then are
    // destroyed). Null leaves the view without engine and mappers:
    // frames then draw nothing and input goes nowhere.
    void setEngine(engine::Engine* engine);

    // What the engine should draw through (Engine::setRenderer), with the
    // real renderer set on it.
    platform::FramePresenter& presenter() { return m_presenter; }

    // Starts the frame timer; nothing when it runs already.
    void startAnimation();
    // Stops it, presenting the frame still pending; nothing when stopped.
    void stopAnimation();
    bool isAnimating() const { return m_frameTimer.isRunning(); }

    void setNeedsDisplay(bool needs) { m_needsDisplay = needs; }
    bool needsDisplay() const { return m_needsDisplay; }
    // Draws a frame when one was asked for (the loop's observer).
    void displayIfNeeded();
    // One frame, whatever was asked for; nothing without an engine (no swap either).
    void drawFrame();
    // Frames drawn so far.
    long framesDrawn() const { return m_framesDrawn; }
    // Called after each frame's drawing and before the buffers swap, while
    // the picture is still in the back buffer, with the number of that frame
    // (1 for the first). Empty: nothing is called.
    void setFrameDrawnHandler(std::function<void(long frame)> handler) {
        m_frameDrawn = std::move(handler);
    }

    // The view's size: its frame's, in window coordinates (equal to pixels).
    Vector2<float> size() const;
    // The view's place in its window (origin at the bottom left): the whole
    // window unless a frame was set.
    platform::Rect frame() const;
    // Pins the view to `frame` inside its window; followWindow undoes it.
    void setFrame(const platform::Rect& frame);
    void followWindow();
    bool hasOwnFrame() const { return m_hasOwnFrame; }
    // A window point (origin at the top left) in the view's coordinates
    // (origin at the view's top left); false when it lies outside the view.
    bool viewPoint(int x, int y, int& viewX, int& viewY) const;

    // One event of the loop; events of other windows are ignored.
    void handleEvent(const SDL_Event& event);

    // Restarts the countdown that hides the cursor.
    void resetHideMouseTimer();
    // Hides the cursor until the next mouse movement.
    void hideMouse();
    bool isMouseHidden() const { return m_mouseHidden; }

    EngineMouseToTouchMapper* mouseMapper() const { return m_mouseMapper.get(); }
    EngineKeyboardMapper* keyboardMapper() const { return m_keyboardMapper.get(); }
    platform::FrameTimer& frameTimer() { return m_frameTimer; }

private:
    void keyDown(const SDL_KeyboardEvent& event);
    void keyUp(const SDL_KeyboardEvent& event);
    void mouseButton(const SDL_MouseButtonEvent& event);
    void mouseMotion(const SDL_MouseMotionEvent& event);
    void windowEvent(const SDL_WindowEvent& event);
    // Whether the left button's release can still reach the view: SDL holds
    // the mouse captured for the window (the release comes wherever the
    // pointer goes; X11 reports leaving the window mid-drag all the same),
    // or a release is queued already.
    bool leftReleaseCanStillCome() const;
    // The display's refresh rate for the limiter (60 Hz when it reports none).
    void readDisplayRate();
    // Shows the frame kept pending before the view changes what it shows.
    void presentPendingFrame();
    // Binds the framebuffer the frame's picture goes to and returns it: 0,
    // the window's own, unless the window's surface lags behind its size;
    // then a framebuffer of the window's size that stands for it, which
    // stays bound after the frame (screenshots read it).
    unsigned bindWindowBuffer();

    platform::GLWindow& m_window;
    platform::RunLoop& m_loop;
    engine::Engine* m_engine = nullptr; // not owned
    std::unique_ptr<EngineMouseToTouchMapper> m_mouseMapper;
    std::unique_ptr<EngineKeyboardMapper> m_keyboardMapper;
    platform::FrameTimer m_frameTimer;
    platform::RunLoopTimer m_hideMouseTimer;
    bool m_needsDisplay = false;
    bool m_mouseHidden = false;
    long m_framesDrawn = 0;
    std::function<void(long)> m_frameDrawn;
    int m_handlerId = 0;
    int m_observerId = 0;
    bool m_hasOwnFrame = false;
    platform::Rect m_frame;
    platform::OffscreenTarget m_offscreen;
    platform::OffscreenTarget m_windowStandIn;
    platform::FramePresenter m_presenter;
};
