/*
 * Registers itself with its loop under a fresh serial when scheduled; the loop calls fire when the
 * date is due. fire moves a repeating timer on or invalidates a one-shot before running the
 * callback, so the callback may schedule or destroy the timer.
 */
#include "platform/RunLoopTimer.h"

#include <cmath>
#include <utility>

#include "platform/RunLoop.h"

namespace platform {

namespace {
// Serials start at 1 and increase for the whole process, so a serial is never reused.
uint64_t nextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}
} // namespace

RunLoopTimer::RunLoopTimer(RunLoop& loop, double interval, bool repeats,
                           std::function<void()> callback)
    : m_loop(&loop), m_interval(interval > 0.0 ? interval : 0.0), m_repeats(repeats),
      m_callback(std::move(callback)) {}

RunLoopTimer::~RunLoopTimer() {
    invalidate();
}

void RunLoopTimer::schedule() {
    // m_loop is null once the loop's destructor has run.
    if (!m_loop) return;
    m_fireDate = m_loop->now() + m_interval;
    m_serial = nextSerial();
    m_scheduled = true;
    m_loop->add(this);
}

void RunLoopTimer::invalidate() {
    if (!m_scheduled) return;
    m_scheduled = false;
    if (m_loop) m_loop->remove(this);
}

void RunLoopTimer::setFireDate(double when) {
    if (m_scheduled && !std::isnan(when)) m_fireDate = when;
}

void RunLoopTimer::fire(double now) {
    if (m_repeats) {
        m_fireDate += m_interval;
        // With interval 1 and date 10, a fire at 10.2 moves the date to 11; a fire at 12.5 finds
        // 11 already past and moves it to 13.5.
        if (m_fireDate <= now) m_fireDate = now + m_interval;
    } else {
        // Invalidated before the callback runs, so the callback can schedule the timer again.
        invalidate();
    }
    // Copied: the callback may destroy this timer.
    std::function<void()> callback = m_callback;
    if (callback) callback();
}

} // namespace platform
