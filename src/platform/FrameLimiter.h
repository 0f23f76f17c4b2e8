#pragma once
// Holds frames to the display rate where swapping buffers does not wait for
// the display: no vsync, no display at all, SDL's offscreen driver. Without
// it the frame timer would draw a thousand frames a second and keep a core
// busy. Where the swap does wait, frames pass unhindered.
//
// Whether the swap waits is told (the driver refused the swap interval) or
// measured: a run of frames that comes in faster than half the display
// period on average switches pacing on for good. Pacing spaces frame
// starts one period apart on a fixed grid, so the average rate is the
// display rate; a frame that runs late restarts the grid from its start.
// Times are seconds of one clock; nothing here reads a clock.

namespace platform {

class FrameLimiter {
public:
    // The rate assumed when the display reports none.
    static constexpr double kFallbackRate = 60.0;
    // Frame intervals per measurement run.
    static constexpr int kMeasuredFrames = 10;

    // Hz; see setDisplayRate.
    explicit FrameLimiter(double displayRate = kFallbackRate);

    // Refresh rate in Hz. 0 (unknown), NaN, negative values and rates above
    // 1000 Hz count as kFallbackRate.
    void setDisplayRate(double hz);
    double displayRate() const { return m_rate; }
    // Seconds per display refresh.
    double period() const { return 1.0 / m_rate; }

    // False when the swap is known not to wait (pacing from the next frame on).
    void setSwapWaits(bool waits);
    bool isPacing() const { return m_pacing; }

    // A frame that started at `start` has been drawn. Returns the earliest
    // start of the next frame: `start` itself while not pacing.
    double frameDrawn(double start);

private:
    double m_rate = kFallbackRate;
    bool m_pacing = false;
    // Measurement while not pacing: the start of the run and the frame
    // intervals counted since.
    bool m_haveRunStart = false;
    double m_runStart = 0.0;
    int m_runIntervals = 0;
    // Pacing: the grid's next slot, valid once a paced frame was drawn.
    bool m_haveSlot = false;
    double m_nextSlot = 0.0;
};

} // namespace platform
