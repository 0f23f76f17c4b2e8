/*
 * Measures frame intervals in runs of ten until a run fast enough switches pacing on. From then on
 * it returns the next slot of a grid spaced one display period apart.
 */
#include "platform/FrameLimiter.h"

namespace platform {

FrameLimiter::FrameLimiter(double displayRate) {
    setDisplayRate(displayRate);
}

void FrameLimiter::setDisplayRate(double hz) {
    m_rate = (hz > 0.0 && hz <= 1000.0) ? hz : kFallbackRate; // NaN fails both tests
}

void FrameLimiter::setSwapWaits(bool waits) {
    // Only false changes anything, since pacing, once on, stays on.
    if (!waits) m_pacing = true;
}

double FrameLimiter::frameDrawn(double start) {
    if (!m_pacing) {
        if (!m_haveRunStart) {
            m_haveRunStart = true;
            m_runStart = start;
            m_runIntervals = 0;
            return start;
        }
        if (++m_runIntervals < kMeasuredFrames) return start;
        const double elapsed = start - m_runStart;
        m_runStart = start;
        m_runIntervals = 0;
        // At 60 Hz a run of 10 intervals must last under 10 / 60 * 0.5, about 0.083 s (faster than
        // 120 frames a second), to switch pacing on.
        if (!(elapsed < kMeasuredFrames * period() * 0.5)) return start;
        m_pacing = true;
    }
    // With the slot at 1.000 and a period of 0.0167, a start at 1.020 is a full period late, so
    // the grid restarts and 1.0367 is returned.
    if (!m_haveSlot || start - m_nextSlot >= period() || start < m_nextSlot - period())
        m_nextSlot = start; // first paced frame, a late frame, or a clock that jumped back
    m_nextSlot += period();
    m_haveSlot = true;
    return m_nextSlot;
}

} // namespace platform
