/*
 * Counts frames and ends the run, using three loop timers: a one-shot time limit, a one-shot grace
 * period, and a repeating timer that ticks once per display period. Drawn frames arrive through
 * frameDrawn, and undrawn ones are counted by the repeating timer while FramesStopped holds. Both
 * paths go through frameEnded, which saves due screenshots, queues the next frame's scripted input
 * and decides when the run ends. m_ending makes the next drawn frame end the run, and m_saved
 * records any screenshot that could not be written.
 */
#include "platform/RunEnd.h"

#include <algorithm>
#include <cstdio>

#include "platform/InputScript.h"
#include "platform/RunLoop.h"

namespace platform {

// m_limits is declared before the timers, so they are built from the moved-in limits; they start
// unscheduled.
RunEnd::RunEnd(RunLoop& loop, const InputScript& input, uint32_t windowID, Limits limits,
               SaveFrame save, FramesStopped framesStopped)
    : m_loop(loop), m_input(input), m_windowID(windowID), m_limits(std::move(limits)),
      m_saveFrame(std::move(save)), m_framesStopped(std::move(framesStopped)),
      m_timeLimit(loop, m_limits.seconds, false, [this] { timeLimitReached(); }),
      m_frameGrace(loop, kFrameGrace, false, [this] { noFrameAfterTimeLimit(); }),
      m_stoppedFrames(loop, m_limits.framePeriod, true, [this] { countStoppedFrame(); }) {
    // The highest step frame, or 0 when the script has no steps.
    for (const InputScript::Step& step : m_input.steps())
        m_lastScripted = std::max(m_lastScripted, step.frame);
}

void RunEnd::start() {
    m_input.pushEventsBefore(1, m_windowID);
    if (m_limits.seconds > 0.0) m_timeLimit.schedule();
    // Counting undrawn frames only matters with a frame limit or scripted frames. With frames 0
    // and no steps, the timer is never scheduled.
    if (m_framesStopped && (m_limits.frames > 0 || m_lastScripted > 0)) m_stoppedFrames.schedule();
}

void RunEnd::frameDrawn() {
    frameEnded(true);
}

void RunEnd::countStoppedFrame() {
    if (m_ending) return;
    // With the last scripted frame at 5, counting goes on until m_frame reaches 6, which queues
    // frame 7's events, and stops at the next tick.
    if (m_limits.frames <= 0 && m_frame > m_lastScripted) {
        m_stoppedFrames.invalidate(); // the script is played out and no limit counts
        return;
    }
    // While frames are drawn, frameDrawn counts them instead, so no frame is counted twice.
    if (m_framesStopped()) frameEnded(false);
}

void RunEnd::frameEnded(bool drawn) {
    // Pre-incremented, so the first frame is numbered 1.
    const long frame = ++m_frame;
    for (const std::string& file : m_input.screenshotsAt(frame)) {
        if (drawn) {
            save(file);
        } else {
            std::fprintf(stderr, "zorvex: frame %ld was not drawn: %s not written\n", frame,
                         file.c_str());
            m_saved = false;
        }
    }
    if (m_input.quitsAfter(frame)) m_ending = true;
    // With frames = 100, frame 100 ends the run.
    if (m_limits.frames > 0 && frame >= m_limits.frames) m_ending = true;
    if (!m_ending) {
        m_input.pushEventsBefore(frame + 1, m_windowID);
        return;
    }
    // No more counting or time limit once the run is ending.
    m_stoppedFrames.invalidate();
    m_timeLimit.invalidate();
    if (!drawn) {
        // m_ending is already set, so the next drawn frame takes the path below; without one, the
        // grace timer ends the run.
        timeLimitReached(); // a frame not drawn has no picture: wait for one
        return;
    }
    m_frameGrace.invalidate();
    // The end screenshot is written in addition to any scripted screenshot due at this frame.
    if (!m_limits.screenshot.empty()) save(m_limits.screenshot);
    m_loop.requestQuit();
}

// With a screenshot to take, the run ends after the next drawn frame, or
// without it when no frame comes in time.
void RunEnd::timeLimitReached() {
    // With m_ending set, countStoppedFrame does nothing and the next drawn frame ends the run.
    m_stoppedFrames.invalidate();
    m_ending = true;
    if (m_limits.screenshot.empty())
        m_loop.requestQuit();
    else
        m_frameGrace.schedule();
}

void RunEnd::noFrameAfterTimeLimit() {
    std::fprintf(stderr, "zorvex: no frame drawn at the end of the run: %s not written\n",
                 m_limits.screenshot.c_str());
    m_saved = false;
    m_loop.requestQuit();
}

// A failed write is reported and remembered but does not stop the run.
void RunEnd::save(const std::string& file) {
    if (!m_saveFrame(file)) {
        std::fprintf(stderr, "zorvex: could not write %s\n", file.c_str());
        m_saved = false;
    }
}

} // namespace platform
