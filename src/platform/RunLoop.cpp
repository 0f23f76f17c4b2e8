/*
 * Runs a single-threaded loop. Each turn waits for at most one SDL event, for no longer than
 * maxWait or the next timer's date, then dispatches that event and every pending one, fires the
 * due timers and runs the observers. Handlers and observers are stored with ids from one counter,
 * and timers register themselves by pointer through the friend RunLoopTimer. Callbacks may add,
 * remove or destroy entries while they run, so every walk works from a snapshot and looks each
 * entry up again before calling it.
 */
#include "platform/RunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/RunLoopTimer.h"

namespace platform {

namespace {

// Removes every entry with that id; an unknown id leaves the vector unchanged.
template <class Entry>
void removeById(std::vector<Entry>& entries, int id) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [id](const Entry& e) { return e.first == id; }),
                  entries.end());
}

// Calls each entry present when the walk starts, unless removed meanwhile;
// the callable is copied first, so it may remove itself while it runs.
template <class Entry, class... Args>
void callEach(const std::vector<Entry>& entries, const Args&... args) {
    // The id snapshot means entries added during the walk first run on the next walk. Each entry
    // is found again by id because callbacks may erase entries or reallocate the vector.
    std::vector<int> ids;
    ids.reserve(entries.size());
    for (const Entry& e : entries)
        ids.push_back(e.first);
    for (int id : ids) {
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [id](const Entry& e) { return e.first == id; });
        if (found == entries.end()) continue;
        auto callable = found->second;
        callable(args...);
    }
}

} // namespace

// CLOCK_MONOTONIC does not jump when the wall clock is set.
double RunLoop::monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// An empty Clock is replaced, so now() always has something to call.
RunLoop::RunLoop(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicSeconds)) {}

// With m_loop cleared, those timers' later schedule and invalidate calls do nothing instead of
// touching the destroyed loop.
RunLoop::~RunLoop() {
    for (RunLoopTimer* timer : m_timers) {
        timer->m_loop = nullptr;
        timer->m_scheduled = false;
    }
}

// Handlers and observers share m_nextId, so an id never names both.
int RunLoop::addEventHandler(EventHandler handler) {
    m_handlers.emplace_back(m_nextId, std::move(handler));
    return m_nextId++;
}

void RunLoop::removeEventHandler(int id) {
    removeById(m_handlers, id);
}

int RunLoop::addObserver(Observer observer) {
    m_observers.emplace_back(m_nextId, std::move(observer));
    return m_nextId++;
}

void RunLoop::removeObserver(int id) {
    removeById(m_observers, id);
}

void RunLoop::runOnce(double maxWait) {
    double wait = maxWait > 0.0 ? maxWait : 0.0; // NaN fails the test: no wait
    // With maxWait 0.1 and a timer due in 0.02 s, the wait is 0.02 s. A timer that is already late
    // gives 0, and no timers gives +infinity, which leaves maxWait unchanged.
    wait = std::min(wait, std::max(nextTimerDate() - now(), 0.0));
    // Whole milliseconds, rounded up so a timer is not woken for too early;
    // at most a day, so the conversion stays in range.
    const int ms = static_cast<int>(std::ceil(std::min(wait, 86400.0) * 1000.0));
    SDL_Event event;
    // A wait of 0 ms polls without blocking; 0.0004 s rounds up to 1 ms and blocks.
    const bool got = ms > 0 ? SDL_WaitEventTimeout(&event, ms) == 1 : SDL_PollEvent(&event) == 1;
    if (got) {
        dispatch(event);
        // The first event may have woken the wait; the rest already queued are drained before the
        // timers run.
        pumpEvents();
    }
    // Observers run last, so views draw state updated by both the events and the timers.
    fireDueTimers();
    runObservers();
}

void RunLoop::run() {
    // m_quit is tested between turns; a turn already under way always finishes.
    while (!m_quit)
        runOnce();
}

void RunLoop::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
        dispatch(event);
}

double RunLoop::nextTimerDate() const {
    double earliest = std::numeric_limits<double>::infinity();
    for (const RunLoopTimer* timer : m_timers)
        earliest = std::min(earliest, timer->m_fireDate);
    return earliest;
}

// A timer is listed at most once, so scheduling it again only changes its date and serial.
void RunLoop::add(RunLoopTimer* timer) {
    if (std::find(m_timers.begin(), m_timers.end(), timer) == m_timers.end())
        m_timers.push_back(timer);
}

void RunLoop::remove(RunLoopTimer* timer) {
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), timer), m_timers.end());
}

// A timer rescheduled by an earlier callback has a new serial, so it is not fired again from the
// stale entry.
bool RunLoop::isScheduled(const RunLoopTimer* timer, uint64_t serial) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const RunLoopTimer* t) { return t == timer && t->m_serial == serial; });
}

void RunLoop::dispatch(const SDL_Event& event) {
    // The flag is set before the handlers run, and they still receive the SDL_QUIT event.
    if (event.type == SDL_QUIT) m_quit = true;
    callEach(m_handlers, event);
}

void RunLoop::fireDueTimers() {
    // One time is used for the whole pass, so every due test agrees.
    const double time = now();
    struct Due {
        RunLoopTimer* timer;
        uint64_t serial;
        double date;
    };
    std::vector<Due> due;
    for (RunLoopTimer* timer : m_timers)
        if (timer->m_fireDate <= time) due.push_back({timer, timer->m_serial, timer->m_fireDate});
    // Earliest date first; a stable sort keeps registration order among equal dates.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.date < b.date; });
    // A callback may unschedule, reschedule or destroy any timer: each one is
    // looked up again (by address and serial) before it fires.
    for (const Due& d : due)
        if (isScheduled(d.timer, d.serial) && d.timer->m_fireDate <= time) d.timer->fire(time);
}

void RunLoop::runObservers() {
    callEach(m_observers);
}

} // namespace platform
