// The frame limiter: which display rates it accepts, when it starts pacing
// (told, or measured from frames that come too fast), and the frame times
// it hands out once pacing.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/FrameLimiter.h"

namespace {

using platform::FrameLimiter;

// A period of 2^-6 s keeps every sum of times below exact.
constexpr double kRate = 64.0;
constexpr double kPeriod = 1.0 / kRate;

TEST(FrameLimiterTest, DisplayRatesOutsideReasonFallBackToSixtyHertz) {
    struct Case {
        double hz;
        double rate;
    };
    const Case cases[] = {
        {60, 60},
        {144, 144},
        {59.94, 59.94},
        {1000, 1000},
        {0, 60},
        {-75, 60},
        {1001, 60},
        {std::numeric_limits<double>::infinity(), 60},
        {std::numeric_limits<double>::quiet_NaN(), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        FrameLimiter limiter(c.hz);
        EXPECT_DOUBLE_EQ(limiter.displayRate(), c.rate);
        EXPECT_DOUBLE_EQ(limiter.period(), 1.0 / c.rate);
    }
}

TEST(FrameLimiterTest, FramesAtTheDisplayRateAreNeverHeldBack) {
    FrameLimiter limiter(kRate);
    double start = 10.0;
    for (int i = 0; i < 200; ++i, start += kPeriod)
        ASSERT_EQ(limiter.frameDrawn(start), start) << "frame " << i;
    EXPECT_FALSE(limiter.isPacing());
}

TEST(FrameLimiterTest, FramesFasterThanHalfTheRateSwitchPacingOn) {
    struct Case {
        const char* name;
        double spacing; // seconds between frame starts
        bool paces;
    };
    const Case cases[] = {
        {"a thousand a second", 0.001, true},
        {"just under half a period", kPeriod * 0.49, true},
        {"half a period", kPeriod * 0.5, false},
        {"a swap that waits", kPeriod, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLimiter limiter(kRate);
        double start = 10.0;
        // The measurement spans kMeasuredFrames intervals: nothing is held
        // back before its end.
        for (int i = 0; i < FrameLimiter::kMeasuredFrames; ++i, start += c.spacing)
            ASSERT_EQ(limiter.frameDrawn(start), start);
        const double next = limiter.frameDrawn(start);
        EXPECT_EQ(limiter.isPacing(), c.paces);
        EXPECT_EQ(next, c.paces ? start + kPeriod : start);
    }
}

TEST(FrameLimiterTest, PacedFramesFollowAGridOnePeriodApart) {
    FrameLimiter limiter(kRate);
    limiter.setSwapWaits(true);
    EXPECT_FALSE(limiter.isPacing());
    limiter.setSwapWaits(false);
    ASSERT_TRUE(limiter.isPacing());

    struct Step {
        const char* name;
        double start;
        double next;
    };
    const Step steps[] = {
        {"first frame", 10.0, 10.0 + kPeriod},
        {"on time", 10.0 + kPeriod, 10.0 + 2 * kPeriod},
        {"a little late: the grid holds", 10.0 + 2.5 * kPeriod, 10.0 + 3 * kPeriod},
        {"early: the next slot", 10.0 + 2.75 * kPeriod, 10.0 + 4 * kPeriod},
        {"a period late: the grid restarts", 11.0, 11.0 + kPeriod},
        {"clock jumped back: the grid restarts", 5.0, 5.0 + kPeriod},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(limiter.frameDrawn(s.start), s.next);
    }
}

// A loop that starts each frame as soon as the limiter lets it (at most one
// frame per millisecond, the frame timer's interval) draws one second's
// worth of display refreshes in a second.
TEST(FrameLimiterTest, UnlimitedLoopIsHeldToTheDisplayRate) {
    for (double rate : {60.0, 64.0, 144.0}) {
        SCOPED_TRACE(rate);
        FrameLimiter limiter(rate);
        double time = 0.0;
        int frames = 0;
        while (time < 10.0) {
            const double next = limiter.frameDrawn(time);
            ++frames;
            time = std::max(next, time + 0.001);
        }
        EXPECT_LE(frames, static_cast<int>(rate * 10.0) + FrameLimiter::kMeasuredFrames + 1);
        EXPECT_GE(frames, static_cast<int>(rate * 10.0) - 1);
    }
}

} // namespace
