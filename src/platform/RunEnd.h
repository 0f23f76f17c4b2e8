#pragma once
// How one run of the program ends: when the application quits by itself
// (the game's "quit", the window's close, a signal) or at one of the limits
// it was started with: after N drawn frames, after N seconds, or after the
// frame at which the scripted input quits. With a screenshot file the frame
// that ends the run is saved first, and so are the screenshots the scripted
// input asks for at their frames.
//
// The time limit ends the run whatever is drawn: when it falls with a
// screenshot to take, the run waits `kFrameGrace` seconds for one more
// frame; when none comes (the window is minimised or inactive, and frames
// stop) the run ends without the screenshot, says so on standard error, and
// the exit status says it was not saved.
//
// The run's end lives here alone: the host hands it each drawn frame and
// starts it once before the loop runs; it asks the loop to quit.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/RunLoopTimer.h"

namespace platform {

class InputScript;
class RunLoop;

class RunEnd {
public:
    struct Limits {
        double seconds = 0.0;   // 0: no time limit
        long frames = 0;        // 0: no frame limit
        std::string screenshot; // empty: none saved at the end
    };
    // Writes the current frame to a PNG file; false when it could not.
    using SaveFrame = std::function<bool(const std::string& file)>;

    // Seconds the time limit waits for the frame of its screenshot.
    static constexpr double kFrameGrace = 1.0;

    RunEnd(RunLoop& loop, const InputScript& input, uint32_t windowID, Limits limits,
           SaveFrame save);
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

    // Queues the scripted input of the first frame and starts the time
    // limit. Call once, before the loop runs.
    void start();
    // After frame `frame` (counted from 1) was drawn.
    void frameDrawn(long frame);

    // False when a screenshot could not be written (the exit status says so).
    bool screenshotsSaved() const { return m_saved; }

private:
    void save(const std::string& file);
    void timeLimitReached();
    void noFrameAfterTimeLimit();

    RunLoop& m_loop;
    const InputScript& m_input;
    uint32_t m_windowID;
    Limits m_limits;
    SaveFrame m_saveFrame;
    RunLoopTimer m_timeLimit;
    RunLoopTimer m_frameGrace;
    bool m_ending = false;
    bool m_saved = true;
};

} // namespace platform
