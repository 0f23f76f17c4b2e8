/*
 * One process-wide clock record (the tick source and the start reading) sits in a function-local
 * static shared by start, getTime and setTickSource. getTime subtracts the start reading from a
 * fresh tick and truncates the result to milliseconds.
 */
#include "engine/Timer.h"

#include <cerrno>
#include <ctime>

namespace timer {

namespace {

uint64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

struct Clock {
    TickSource source = monotonicNanoseconds;
    uint64_t start = 0;
};

Clock& clock() {
    static Clock c;
    return c;
}

} // namespace

void start() { clock().start = clock().source(); }

double getTime() {
    const Clock& c = clock();
    const uint64_t elapsedNs = c.source() - c.start; // wraps like the tick counter
    const uint64_t ms = elapsedNs / 1000000ull;
    // For example, 1,234,567,890 ns elapsed gives 1234 ms and returns 1.234; the uint32_t cast is
    // what makes the value wrap.
    return static_cast<double>(static_cast<uint32_t>(ms)) * 0.001;
}

void sleep(int ms) {
    if (ms <= 0)
        return;
    const float seconds = static_cast<float>(ms) * 0.001f;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<float>(ts.tv_sec)) * 1e9f);
    if (ts.tv_nsec >= 1000000000L)
        ts.tv_nsec = 999999999L;
    // nanosleep writes the unslept remainder back into ts, so a retry after EINTR sleeps only what
    // is left.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

TickSource setTickSource(TickSource source) {
    TickSource previous = clock().source;
    clock().source = source ? source : monotonicNanoseconds;
    return previous;
}

} // namespace timer
