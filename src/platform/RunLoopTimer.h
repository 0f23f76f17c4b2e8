#pragma once
// A timer of the run loop (the stand-in for a run-loop timer of the
// desktop): once scheduled it fires its callback at its fire date, once, or
// when repeating every `interval` seconds from then on. A repeating timer
// that is late fires once and goes on one interval after the time it fired,
// never in a burst. Fire dates are seconds of the loop's clock.
//
// The timer belongs to its creator; destroying it unschedules it, and a
// timer whose loop has gone is simply invalid. Main thread only.

#include <cstdint>
#include <functional>

namespace platform {

class RunLoop;

class RunLoopTimer {
public:
    // `interval` in seconds; NaN and negative values count as 0 (a repeating
    // timer of interval 0 fires on every turn of the loop).
    RunLoopTimer(RunLoop& loop, double interval, bool repeats, std::function<void()> callback);
    ~RunLoopTimer();
    RunLoopTimer(const RunLoopTimer&) = delete;
    RunLoopTimer& operator=(const RunLoopTimer&) = delete;

    // Schedules the next fire one interval from now (again from now when it
    // is scheduled already). Nothing when the loop has gone.
    void schedule();
    // Unschedules; nothing when not scheduled.
    void invalidate();
    bool isValid() const { return m_scheduled; }

    double interval() const { return m_interval; }
    // The next fire date while valid.
    double fireDate() const { return m_fireDate; }
    // Moves the next fire to `when` (a NaN is ignored); only while valid.
    void setFireDate(double when);

private:
    friend class RunLoop;
    // Called by the loop when due: a repeating timer is rescheduled, a
    // one-shot one invalidated, and then the callback runs.
    void fire(double now);

    RunLoop* m_loop;
    double m_interval;
    bool m_repeats;
    std::function<void()> m_callback;
    bool m_scheduled = false;
    double m_fireDate = 0.0;
    // Tells a rescheduled or new timer from the one the loop saw due.
    uint64_t m_serial = 0;
};

} // namespace platform
