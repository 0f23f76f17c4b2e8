#include "platform/RunEnd.h"

#include <cstdio>

#include "platform/InputScript.h"
#include "platform/RunLoop.h"

namespace platform {

RunEnd::RunEnd(RunLoop& loop, const InputScript& input, uint32_t windowID, Limits limits,
               SaveFrame save)
    : m_loop(loop), m_input(input), m_windowID(windowID), m_limits(std::move(limits)),
      m_saveFrame(std::move(save)),
      m_timeLimit(loop, m_limits.seconds, false, [this] { timeLimitReached(); }),
      m_frameGrace(loop, kFrameGrace, false, [this] { noFrameAfterTimeLimit(); }) {}

void RunEnd::start() {
    m_input.pushEventsBefore(1, m_windowID);
    if (m_limits.seconds > 0.0) m_timeLimit.schedule();
}

void RunEnd::frameDrawn(long frame) {
    for (const std::string& file : m_input.screenshotsAt(frame))
        save(file);
    if (m_input.quitsAfter(frame)) m_ending = true;
    if (m_limits.frames > 0 && frame >= m_limits.frames) m_ending = true;
    if (m_ending) {
        m_frameGrace.invalidate();
        if (!m_limits.screenshot.empty()) save(m_limits.screenshot);
        m_loop.requestQuit();
        return;
    }
    m_input.pushEventsBefore(frame + 1, m_windowID);
}

// With a screenshot to take, the run ends after the next drawn frame, or
// without it when no frame comes in time.
void RunEnd::timeLimitReached() {
    m_ending = true;
    if (m_limits.screenshot.empty())
        m_loop.requestQuit();
    else
        m_frameGrace.schedule();
}

void RunEnd::noFrameAfterTimeLimit() {
    std::fprintf(stderr, "zorvex: no frame drawn at the time limit: %s not written\n",
                 m_limits.screenshot.c_str());
    m_saved = false;
    m_loop.requestQuit();
}

void RunEnd::save(const std::string& file) {
    if (!m_saveFrame(file)) {
        std::fprintf(stderr, "zorvex: could not write %s\n", file.c_str());
        m_saved = false;
    }
}

} // namespace platform
