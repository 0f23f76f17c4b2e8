#pragma once
// The view's frame timer: a repeating run-loop timer whose callback asks the
// view for a redraw. Its interval is 0.001 s (the single-precision 0.001
// widened to double), so frames are asked for as often as the loop turns;
// after each drawn frame the frame limiter may hold the next fire back to
// the display rate (where swapping buffers does not wait for the display).

#include <functional>

#include "platform/FrameLimiter.h"
#include "platform/RunLoopTimer.h"

namespace platform {

class RunLoop;

class FrameTimer {
public:
    static constexpr double kInterval = static_cast<double>(0.001f);

    // `onFire` runs at every fire (the view marks itself for redrawing).
    FrameTimer(RunLoop& loop, std::function<void()> onFire);

    // Schedules the timer; nothing when it is running already.
    void start();
    // Unschedules it; nothing when stopped.
    void stop();
    bool isRunning() const { return m_timer.isValid(); }
    // The next fire while running (seconds of the loop's clock).
    double fireDate() const { return m_timer.fireDate(); }

    // A frame that started at `start` has been drawn: while running, the
    // next fire comes no sooner than the limiter's next frame time.
    void frameDrawn(double start);

    FrameLimiter& limiter() { return m_limiter; }
    const FrameLimiter& limiter() const { return m_limiter; }

private:
    FrameLimiter m_limiter;
    RunLoopTimer m_timer;
};

} // namespace platform
