/*
 * Tests the scalar helpers clampf, clampi, lerpf, smoothf and reprojectf on exact float and int
 * values. When the bounds are crossed the lower bound wins, because the upper bound is applied
 * first. NaN handling is fixed: a NaN value passes through, while a NaN bound is ignored.
 * Interpolation and reprojection do not clamp t, and an empty source range gives infinity.
 */
#include "engine/math/Scalar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ScalarClamp, FloatClampAndMinWinsOnCrossedBounds) {
    struct Case {
        float v, min, max, expected;
    };
    // With min 10 and max 0, the value 5 first drops to 0 and is then raised to 10.
    const Case cases[] = {
        {5, 0, 10, 5},   {-1, 0, 10, 0},
        {11, 0, 10, 10}, {0, 0, 10, 0},
        {10, 0, 10, 10}, {5, 10, 0, 10}, // min > max: min wins
        {-5, 10, 0, 10}, {-0.5f, -1, -0.25f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " in [" << c.min << ", " << c.max << "]");
        EXPECT_EQ(clampf(c.v, c.min, c.max), c.expected);
    }
}

TEST(ScalarClamp, NaNValueStaysNaNAndNaNBoundsAreIgnored) {
    EXPECT_TRUE(std::isnan(clampf(kNaN, 0, 1)));
    // A NaN lower bound is ignored, so only the upper bound 1 applies.
    EXPECT_EQ(clampf(5, kNaN, 1), 1.0f);
    EXPECT_EQ(clampf(5, 0, kNaN), 5.0f);
    EXPECT_EQ(clampf(-5, 0, kNaN), 0.0f);
}

TEST(ScalarClamp, IntegerClamp) {
    EXPECT_EQ(clampi(5, 0, 10), 5);
    EXPECT_EQ(clampi(-3, 0, 10), 0);
    EXPECT_EQ(clampi(12, 0, 10), 10);
    EXPECT_EQ(clampi(5, 10, 0), 10);
    // The int extremes are clamped without overflow.
    EXPECT_EQ(clampi(INT_MIN, INT_MIN + 1, INT_MAX), INT_MIN + 1);
    EXPECT_EQ(clampi(INT_MAX, INT_MIN, INT_MAX - 1), INT_MAX - 1);
}

TEST(ScalarInterpolation, LerpSmoothAndReproject) {
    // lerpf takes t first, then the two end points: 0 + 0.25 * 8 = 2.
    EXPECT_EQ(lerpf(0.25f, 0, 8), 2.0f);
    EXPECT_EQ(lerpf(0, 3, 8), 3.0f);
    EXPECT_EQ(lerpf(1, 3, 8), 8.0f);
    EXPECT_EQ(lerpf(2, 0, 8), 16.0f); // not clamped
    EXPECT_EQ(lerpf(0.5f, 8, 0), 4.0f);

    EXPECT_EQ(smoothf(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(smoothf(0, 2, 6), 2.0f);
    EXPECT_EQ(smoothf(1, 2, 6), 6.0f);
    // smoothf follows t^2(3 - 2t) between the end points, and 0.75 gives 0.5625 * 1.5 = 0.84375.
    EXPECT_EQ(smoothf(0.25f, 0, 1), 0.15625f); // 0.0625 * 2.5
    EXPECT_EQ(smoothf(0.75f, 0, 1), 0.84375f);

    EXPECT_EQ(reprojectf(5, 0, 10, 100, 200), 150.0f);
    EXPECT_EQ(reprojectf(15, 0, 10, 100, 200), 250.0f); // not clamped
    EXPECT_EQ(reprojectf(2, 0, 8, 1, -1), 0.5f);        // reversed target
    // (7 - 10) / (0 - 10) = 0.3 of the way, giving 30.
    EXPECT_EQ(reprojectf(7, 10, 0, 0, 100), 30.0f);     // reversed source
    // A zero-width source range divides by zero, giving infinity rather than NaN for a value off
    // that point.
    EXPECT_TRUE(std::isinf(reprojectf(5, 1, 1, 0, 1))); // empty source range
}

} // namespace
