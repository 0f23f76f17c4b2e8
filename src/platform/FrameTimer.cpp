/*
 * Wraps a repeating run-loop timer and, after each drawn frame, lets the frame limiter push its
 * next fire later.
 */
#include "platform/FrameTimer.h"

#include <utility>

namespace platform {

FrameTimer::FrameTimer(RunLoop& loop, std::function<void()> onFire)
    : m_timer(loop, kInterval, true, std::move(onFire)) {}

void FrameTimer::start() {
    if (!m_timer.isValid()) m_timer.schedule();
}

void FrameTimer::stop() {
    m_timer.invalidate();
}

void FrameTimer::frameDrawn(double start) {
    const double next = m_limiter.frameDrawn(start);
    // This only ever delays the fire; a limiter time earlier than the scheduled fire leaves the
    // timer as it is.
    if (m_timer.isValid() && next > m_timer.fireDate()) m_timer.setFireDate(next);
}

} // namespace platform
