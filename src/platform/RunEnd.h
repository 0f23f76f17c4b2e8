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
// Frames count whether they are drawn or not: while the view draws none
// (minimised or inactive: its animation is stopped) the run goes on counting
// them at the display rate, so the scripted input of each frame still comes,
// and the frame limit and the scripted quit still end the run. A screenshot
// due at a frame not drawn is not written (standard error and the exit
// status say so); at the frame limit the run waits for the frame of its
// screenshot as the time limit does.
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
        // Seconds a frame not drawn stands for (the display's period).
        double framePeriod = 1.0 / 60.0;
    };
    // Writes the current frame to a PNG file; false when it could not.
    using SaveFrame = std::function<bool(const std::string& file)>;
    // True while the view draws no frames.
    using FramesStopped = std::function<bool()>;

    // Seconds the time limit waits for the frame of its screenshot.
    static constexpr double kFrameGrace = 1.0;

    RunEnd(RunLoop& loop, const InputScript& input, uint32_t windowID, Limits limits,
           SaveFrame save, FramesStopped framesStopped);
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

    // Queues the scripted input of the first frame and starts the time
    // limit. Call once, before the loop runs.
    void start();
    // After the next frame was drawn, while its picture can still be read.
    void frameDrawn();
    // Frames counted so far, drawn or not.
    long frames() const { return m_frame; }

    // False when a screenshot could not be written (the exit status says so).
    bool screenshotsSaved() const { return m_saved; }

private:
    // The next frame has passed, drawn or not.
    void frameEnded(bool drawn);
    // Counts a frame when none is drawn; stops once there is nothing left
    // to count.
    void countStoppedFrame();
    void save(const std::string& file);
    void timeLimitReached();
    void noFrameAfterTimeLimit();

    RunLoop& m_loop;
    const InputScript& m_input;
    uint32_t m_windowID;
    Limits m_limits;
    SaveFrame m_saveFrame;
    FramesStopped m_framesStopped;
    RunLoopTimer m_timeLimit;
    RunLoopTimer m_frameGrace;
    RunLoopTimer m_stoppedFrames;
    long m_frame = 0;
    // The last frame with scripted input (a release follows one frame later).
    long m_lastScripted = 0;
    bool m_ending = false;
    bool m_saved = true;
};

} // namespace platform
