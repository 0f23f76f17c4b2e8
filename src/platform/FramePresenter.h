#pragma once
// Puts the frames the renderer draws on screen, and lets a late frame's
// presentation wait until the next frame is about to draw, so that the next
// frame step (the games' ticks, the actions, the scripts' hooks) runs while
// the driver is still turning the last frame's commands into pixels.
//
// It stands between the engine and the renderer: the engine's render call
// first presents the frame still pending, then draws, then hands the GL
// commands to the driver (glFlush) without waiting for them. At the end of
// its loop turn the view calls finishTurn: a frame drawn in time is
// presented at once, a late one (the step could not keep up with the
// display) is kept pending when `deferLateFrames` says so. A turn that drew
// nothing presents what is pending, or swaps as it always did.
//
// The order of everything a script sees is unchanged (tick, draw, tick,
// draw); only the buffer swap moves, and only for frames that are late
// anyway. Anything that changes what the window shows (a new frame, fullscreen,
// stopping the animation) calls presentPending first.
//
// The driver may queue frames without waiting (SDL's offscreen driver never
// waits for a swap): drawing a frame then first waits until the frame drawn
// kFramesInFlight turns before is done, so the queue (and the memory it holds) stays
// bounded. The wait is a GL fence; without fences (before GL 3.2) there is none.
//
// Main thread only, with the window's GL context current.

#include <array>
#include <functional>

#include "engine/GameRenderer.h"

namespace platform {

class FramePresenter : public engine::GameRenderer {
public:
    // Frames drawn and not yet done at the most when the next starts drawing.
    static constexpr int kFramesInFlight = 2;

    // `swap` presents the back buffer (the window's buffer swap).
    explicit FramePresenter(std::function<void()> swap);
    // Deletes the fences still held while the context is current.
    ~FramePresenter() override;
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // The renderer that draws; null draws nothing (the frame step runs).
    void setRenderer(engine::GameRenderer* renderer) { m_renderer = renderer; }
    engine::GameRenderer* renderer() const { return m_renderer; }

    // Presents the pending frame, draws `game`, flushes the commands.
    void render(engine::Game& game) override;

    // Marks the back buffer as drawn this turn by someone else (the view's
    // own drawing after the engine's); when the engine drew nothing this
    // turn, first presents the pending frame and waits as render does.
    void beginOwnDrawing();

    // The end of the loop turn's drawing. `keepPending`: a frame drawn this
    // turn may stay pending until the next one draws.
    void finishTurn(bool keepPending);

    // Presents the frame still pending, if any.
    void presentPending();
    bool hasPending() const { return m_pending; }

    // Swaps done so far.
    long presented() const { return m_presented; }
    // Fences held for frames drawn lately (at most kFramesInFlight).
    int fencesHeld() const;

private:
    void swap();
    // The first drawing of a turn: presents the pending frame, then waits
    // for old frames; later drawing of the same turn does neither.
    void beginFrame();
    // Waits for the frame drawn kFramesInFlight frames ago, if it is not done.
    void waitForOldFrames();
    // A fence after the frame just drawn.
    void fenceFrame();

    std::function<void()> m_swap;
    engine::GameRenderer* m_renderer = nullptr; // not owned
    bool m_pending = false;
    bool m_drewThisTurn = false;
    long m_presented = 0;
    // Fences of the last frames (GLsync), oldest at m_nextFence.
    std::array<void*, kFramesInFlight> m_fences{};
    int m_nextFence = 0;
};

} // namespace platform
