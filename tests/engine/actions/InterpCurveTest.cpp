// The curves of the interpolated actions and the progress clamp, as plain
// functions: exact values where the arithmetic is exact.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/actions/InterpAction.h"

namespace {

using engine::actions::InterpAction;

// Checks InterpAction's static helpers on their own, without actors. curve maps a type, a start,
// an end and a progress t to a value, clampProgress bounds progress, and typeFromScript turns a
// script number into a type. Each helper is run over a plain value table, through a parameterised
// test or a loop, and every comparison is exact with EXPECT_EQ.
struct CurveCase {
    int32_t type;
    float from;
    float to;
    float t;
    float expected;
};

class InterpCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(InterpCurve, GivesTheExactValue) {
    const CurveCase& c = GetParam();
    EXPECT_EQ(InterpAction::curve(c.type, c.from, c.to, c.t), c.expected)
        << "type " << c.type << " t " << c.t;
}

// The expected values equal t, 3t² - 2t³, t² and 1 - (1 - t)² for Lerp, Smooth, Ramp and Fall,
// carried from `from` to `to`; for example, Fall from -4 to 4 at 0.5 is -4 + 8 * 0.75 = 2.
const CurveCase kCurveCases[] = {
    // f(t) between 0 and 1.
    {InterpAction::Lerp, 0, 1, 0.0f, 0.0f},
    {InterpAction::Lerp, 0, 1, 0.25f, 0.25f},
    {InterpAction::Lerp, 0, 1, 0.75f, 0.75f},
    {InterpAction::Smooth, 0, 1, 0.0f, 0.0f},
    {InterpAction::Smooth, 0, 1, 0.25f, 0.15625f},
    {InterpAction::Smooth, 0, 1, 0.5f, 0.5f},
    {InterpAction::Smooth, 0, 1, 0.75f, 0.84375f},
    {InterpAction::Ramp, 0, 1, 0.25f, 0.0625f},
    {InterpAction::Ramp, 0, 1, 0.5f, 0.25f},
    {InterpAction::Ramp, 0, 1, 0.75f, 0.5625f},
    {InterpAction::Fall, 0, 1, 0.0f, 0.0f},
    {InterpAction::Fall, 0, 1, 0.25f, 0.4375f},
    {InterpAction::Fall, 0, 1, 0.5f, 0.75f},
    {InterpAction::Fall, 0, 1, 0.75f, 0.9375f},
    // Falling values (an alpha fade from 1 to 0) and an offset range.
    {InterpAction::Lerp, 1, 0, 0.25f, 0.75f},
    {InterpAction::Smooth, 1, 0, 0.25f, 0.84375f},
    {InterpAction::Ramp, 1, 0, 0.25f, 0.9375f},
    {InterpAction::Fall, 1, 0, 0.25f, 0.5625f},
    {InterpAction::Lerp, 2, 6, 0.5f, 4.0f},
    {InterpAction::Fall, -4, 4, 0.5f, 2.0f},
    // t >= 1 and unknown types give the end value itself.
    {InterpAction::Smooth, 0.1f, 0.7f, 1.0f, 0.7f},
    {InterpAction::Fall, 0.1f, 0.7f, 2.0f, 0.7f},
    {4, 0, 5, 0.25f, 5.0f},
    {-1, 0, 5, 0.0f, 5.0f},
    {INT32_MIN, 0, 5, 0.5f, 5.0f},
    {INT32_MAX, 0, 5, 0.5f, 5.0f},
};

INSTANTIATE_TEST_SUITE_P(Curves, InterpCurve, ::testing::ValuesIn(kCurveCases));

// Values outside 0 to 1, including both infinities, clamp to the nearer end, and NaN maps to 0.
// The -0 case passes whichever zero comes back, since -0 equals 0 in float comparison.
TEST(InterpProgress, ClampsToTheUnitRangeAndMapsNaNToZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        float out;
    } cases[] = {{0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f},          {-0.5f, 0.0f}, {1.5f, 1.0f},
                 {-inf, 0.0f}, {inf, 1.0f},  {std::nanf(""), 0.0f}, {-0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(InterpAction::clampProgress(c.in), c.out) << c.in;
}

// Numbers truncate towards zero, NaN gives -1 and values beyond the int32 range saturate;
// 2147483520 is the largest float below 2^31 and converts unchanged.
TEST(InterpType, ScriptNumbersConvertWithoutUndefinedBehaviour) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float number;
        int32_t type;
    } cases[] = {{0.0f, 0},           {1.0f, 1},          {3.9f, 3},
                 {-0.5f, 0},          {-1.0f, -1},        {4.0f, 4},
                 {std::nanf(""), -1}, {inf, INT32_MAX},   {-inf, INT32_MIN},
                 {3e9f, INT32_MAX},   {-3e9f, INT32_MIN}, {2147483520.0f, 2147483520}};
    for (const auto& c : cases)
        EXPECT_EQ(InterpAction::typeFromScript(c.number), c.type) << c.number;
}

} // namespace
