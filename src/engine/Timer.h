#pragma once
// The frame clock: seconds since timer::start, with millisecond resolution,
// read from a monotonic tick source (CLOCK_MONOTONIC unless a test installs
// its own).

#include <cstdint>

namespace timer {

// A monotonic reading in nanoseconds.
using TickSource = uint64_t (*)();

// Takes the current reading as time zero. Called once at launch.
void start();

// Seconds since start(), in whole milliseconds: the elapsed milliseconds
// are kept in 32 bits, so the value wraps to 0 after 2^32 ms (about 49.7 days).
double getTime();

// Blocks the calling thread for `ms` milliseconds (nothing for ms <= 0).
void sleep(int ms);

// Replaces the tick source (null restores the monotonic clock) and returns
// the previous one. start() must be called again afterwards.
TickSource setTickSource(TickSource source);

} // namespace timer
