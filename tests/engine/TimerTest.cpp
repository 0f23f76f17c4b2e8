/*
 * Exercises timer::getTime against a fake clock that starts at zero. Readings are whole
 * milliseconds since start, given in seconds, so partial milliseconds are cut off. start() moves
 * the zero to the current clock time, and the count wraps after 2^32 milliseconds. The last test
 * uses the real clock, with sleep waiting at least the asked milliseconds and returning at once
 * for zero or negative values.
 */
#include <gtest/gtest.h>

#include "support/FakeClock.h"
#include "engine/Timer.h"

namespace {

TEST(Timer, CountsWholeMillisecondsSinceStart) {
    test::FakeClock clock;
    EXPECT_EQ(timer::getTime(), 0.0);
    clock.advanceNanoseconds(999999); // not yet a millisecond
    EXPECT_EQ(timer::getTime(), 0.0);
    clock.advanceNanoseconds(1);
    EXPECT_DOUBLE_EQ(timer::getTime(), 0.001);
    clock.advanceNanoseconds(500000); // same millisecond: same reading
    EXPECT_DOUBLE_EQ(timer::getTime(), 0.001);
    clock.advanceSeconds(2.5);
    EXPECT_DOUBLE_EQ(timer::getTime(), 2.501);
}

TEST(Timer, StartTakesTheZero) {
    test::FakeClock clock;
    clock.advanceSeconds(10);
    timer::start();
    clock.advanceSeconds(0.25);
    EXPECT_DOUBLE_EQ(timer::getTime(), 0.25);
}

TEST(Timer, WrapsAfterTwoToTheThirtyTwoMilliseconds) {
    test::FakeClock clock;
    // 2^32 - 1 milliseconds reads 4294967.295 s; one more millisecond wraps to 0, and 3 more read
    // 0.003.
    clock.advanceNanoseconds(4294967295ull * 1000000ull);
    EXPECT_DOUBLE_EQ(timer::getTime(), 4294967.295);
    clock.advanceNanoseconds(1000000ull);
    EXPECT_EQ(timer::getTime(), 0.0);
    clock.advanceNanoseconds(3000000ull);
    EXPECT_DOUBLE_EQ(timer::getTime(), 0.003);
}

TEST(Timer, RealClockIsMonotonicAndSleepWaits) {
    timer::start();
    const double a = timer::getTime();
    timer::sleep(20);
    const double b = timer::getTime();
    EXPECT_GE(b - a, 0.019);
    timer::sleep(0);
    timer::sleep(-5); // returns at once
    EXPECT_GE(timer::getTime(), b);
}

} // namespace
