// Random numbers, the shared formatter, the debug log and the analytics hooks.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "engine/Analytics.h"
#include "engine/DebugLog.h"
#include "engine/Format.h"
#include "engine/Random.h"

namespace {

TEST(Random, IntStaysInRangeAndDegenerateRangesGiveMin) {
    seedRandom(1234);
    bool saw0 = false, saw1 = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = randomInt(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        (v ? saw1 : saw0) = true;
        // Degenerate ranges return min but still consume a draw, as shown in EveryCallDrawsOnce.
        ASSERT_EQ(randomInt(3, 3), 3);
        const int w = randomInt(-5, 5);
        ASSERT_GE(w, -5);
        ASSERT_LE(w, 5);
    }
    EXPECT_TRUE(saw0 && saw1);
    // Empty ranges, including the one whose width is zero, return min.
    EXPECT_EQ(randomInt(5, 4), 5);
    EXPECT_EQ(randomInt(5, -100), 5);
    // The widest range (2^32 values) does not overflow: the draw is added
    // to min unreduced, so the value lies in [INT_MIN, INT_MIN + RAND_MAX].
    for (int seed = 0; seed < 100; ++seed) {
        seedRandom(seed);
        // The first rand after seeding is the raw draw that randomInt consumes, so v must equal
        // INT_MIN plus that draw.
        const long long raw = std::rand();
        seedRandom(seed);
        const int v = randomInt(INT_MIN, INT_MAX);
        ASSERT_EQ(static_cast<long long>(v), static_cast<long long>(INT_MIN) + raw);
        ASSERT_LE(static_cast<long long>(v), static_cast<long long>(INT_MIN) + RAND_MAX);
    }
    // A width-two range at the bottom of int still yields only its two values.
    const int v = randomInt(INT_MIN, INT_MIN + 1);
    EXPECT_TRUE(v == INT_MIN || v == INT_MIN + 1);
}

// Degenerate ranges still take their draw, so the draws after them are the
// same as with any other range.
TEST(Random, EveryCallDrawsOnce) {
    for (const auto& [min, max] : {std::pair{3, 3}, std::pair{5, 4}, std::pair{0, 9}}) {
        seedRandom(42);
        (void)randomInt(min, max);
        // The draw after randomInt must match the second draw after the same seed, proving exactly
        // one draw was consumed.
        const int next = std::rand();
        seedRandom(42);
        (void)std::rand();
        EXPECT_EQ(std::rand(), next) << min << ".." << max;
    }
}

TEST(Random, FloatStaysInRange) {
    seedRandom(99);
    // Equal bounds return that bound.
    EXPECT_EQ(randomFloat(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 10000; ++i) {
        const float v = randomFloat(0.0f, 360.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 360.0f);
    }
}

TEST(Random, SeedRepeatsTheSequence) {
    seedRandom(7);
    const int a = randomInt(0, 1000000), b = randomInt(0, 1000000);
    seedRandom(7);
    EXPECT_EQ(randomInt(0, 1000000), a);
    EXPECT_EQ(randomInt(0, 1000000), b);
}

TEST(FormatString, ResultIsSharedAndOverwritten) {
    // formatString returns a reference to one shared string, so a caller that keeps a result must
    // copy it before the next call.
    const std::string& first = formatString("%d-%s", 42, "x");
    EXPECT_EQ(first, "42-x");
    const std::string& second = formatString("%.2f", 1.5);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, "1.50");
    EXPECT_EQ(formatString("%s", ""), "");
}

// A long result needs both passes over the argument list.
TEST(FormatString, LongOutputComesOutWhole) {
    const std::string big(5000, 'q');
    const std::string& out = formatString("<%s|%d|%s>", big.c_str(), 12345, "tail");
    EXPECT_EQ(out, "<" + big + "|12345|tail>");
    // 13 characters come from "<", "|12345|" (7) and "tail>" (5).
    EXPECT_EQ(out.size(), big.size() + 13);
}

TEST(DebugLog, DiscardsByDefaultAndReachesAnInstalledSink) {
    std::vector<std::string> lines;
    {
        // The sink lives only for this block; after it, printed lines are discarded.
        dbg::ScopedSink sink([&](const std::string& line) { lines.push_back(line); });
        dbg::print("Files::getFile - %s failed hash check", "lua://main");
        // A percent sign inside an argument is copied as text, not read as a format directive.
        dbg::print("%s", "100% literal");
    }
    dbg::print("after the sink is gone");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Files::getFile - lua://main failed hash check");
    EXPECT_EQ(lines[1], "100% literal");
}

TEST(Analytics, NullInstallsTheConsoleHooksAndSilentHooksAreSilent) {
    const AnalyticsHooks* silent = getSilentAnalyticsHooks();
    setAnalyticsHooks(silent);
    EXPECT_EQ(getAnalyticsHooks().event, silent->event);
    // The silent event hook returns 0 and its param and end hooks print nothing.
    EXPECT_EQ(getAnalyticsHooks().event("x"), 0);
    getAnalyticsHooks().param("k", "v");
    getAnalyticsHooks().end();

    // Passing null installs the console hooks; together the three calls below print one line.
    setAnalyticsHooks(nullptr);
    EXPECT_NE(getAnalyticsHooks().event, silent->event);
    testing::internal::CaptureStdout();
    getAnalyticsHooks().event("start");
    getAnalyticsHooks().param("level", "3");
    getAnalyticsHooks().end();
    // Flushed so that the captured text holds all of the output.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Event: start, level=3\n");
}

} // namespace
