/*
 * Checks the Color and ColorOffset templates through their visible results: default and partial
 * construction, narrowing of int arguments into byte channels, clamping whenever an offset meets a
 * colour, float/byte conversion, and equality. Colours are expected to clamp to [0, 1] as soon as
 * an offset is involved, while offsets on their own never clamp. Float-to-byte conversion is
 * pinned to "times 255, truncate toward zero, keep the low byte", with any product outside int
 * giving 0. Table-driven cases use SCOPED_TRACE so a failing row reports its input.
 */
#include "engine/math/Color.h"
#include "engine/math/ColorOffset.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using Cf = Color<float>;
using Cb = Color<unsigned char>;
using Off = ColorOffset<float>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- construction

TEST(ColorConstruction, FloatColour) {
    // The empty constructor zeroes alpha too, while the one- and three-argument forms set alpha to
    // 1.
    EXPECT_EQ(Cf(), Cf(0, 0, 0, 0));
    EXPECT_EQ(Cf(0.1f, 0.2f, 0.3f), Cf(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(Cf(0.25f), Cf(0.25f, 0.25f, 0.25f, 1));
    // Not clamped.
    const Cf wide(2, -1, 0.5f, 7);
    // Float channels keep values outside [0, 1] exactly, alpha included.
    EXPECT_EQ(wide.r, 2.0f);
    EXPECT_EQ(wide.g, -1.0f);
    EXPECT_EQ(wide.a, 7.0f);
}

// Byte channels take the int modulo 256 in two's complement, e.g. 300 - 256 = 44 and -1 becomes
// 255.
TEST(ColorConstruction, ByteColourKeepsTheLowEightBits) {
    EXPECT_EQ(Cb(), Cb(0, 0, 0, 0));
    EXPECT_EQ(Cb(1, 2, 3), Cb(1, 2, 3, 255));
    EXPECT_EQ(Cb(9), Cb(9, 9, 9, 255));

    struct Case {
        int in;
        unsigned char out;
    };
    // INT_MAX ends in 0xFF and INT_MIN in 0x00, so the extremes follow the same low-byte rule as
    // small values.
    const Case cases[] = {{0, 0},    {255, 255},     {256, 0},     {300, 44},     {-1, 255},
                          {-256, 0}, {INT_MAX, 255}, {INT_MIN, 0}, {0x1234, 0x34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Alpha is passed the same int so the fourth argument is checked to narrow the same way.
        const Cb col(c.in, c.in, c.in, c.in);
        EXPECT_EQ(col.r, c.out);
        EXPECT_EQ(col.a, c.out);
    }
}

// Converting an offset clamps each channel on its own: 1.5 goes to 1 and -0.5 goes to 0, while
// 0.25 passes unchanged.
TEST(ColorConstruction, FromOffsetClampsEachChannel) {
    const Cf c(Off(1.5f, -0.5f, 0.25f, 1));
    EXPECT_EQ(c, Cf(1, 0, 0.25f, 1));
    // min with 1, then max with 0: NaN passes through both.
    EXPECT_TRUE(std::isnan(Cf(Off(kNaN, 0, 0, 0)).r));
    // Infinities clamp like any other out-of-range value.
    EXPECT_EQ(Cf(Off(kInf, -kInf, 0, 0)), Cf(1, 0, 0, 0));
}

// ---------------------------------------------------------------- conversions

TEST(ColorConversion, FloatToByteTruncatesAndKeepsLowBits) {
    struct Case {
        float in;
        unsigned char out;
    };
    // Each output is 255 * in truncated toward zero and then cut to its low byte; NaN, the
    // infinities and any product outside int give 0. 8421504 * 255 = 2147483520 = 2^31 - 128,
    // whose low byte is 128.
    const Case cases[] = {
        {0.0f, 0},          {1.0f, 255}, {0.5f, 127}, // 127.5 truncates
        {0.999f, 254},                                // 254.7 truncates, never rounds up
        {1.5f, 126},                                  // 382 -> low byte
        {-0.5f, 129},                                 // -127 -> low byte
        {-0.001f, 0},                                 // -0.255 truncates toward zero
        {2.0f, 254},                                  // 510
        {8421504.0f, 128},                            // 2147483520: the largest product inside int
        {8421505.0f, 0},                              // product rounds to 2^31: outside int
        {-8421504.0f, 128},                           // -2147483520
        {kNaN, 0},          {kInf, 0},   {-kInf, 0},  {1e30f, 0}, {-1e30f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The same float goes to all four channels so alpha is shown to convert like the colour
        // channels.
        const Cb b(Cf(c.in, c.in, c.in, c.in));
        EXPECT_EQ(b.r, c.out);
        EXPECT_EQ(b.g, c.out);
        EXPECT_EQ(b.b, c.out);
        EXPECT_EQ(b.a, c.out);
    }
    EXPECT_EQ(Cb(Cf(1, 0.5f, 0, 1)), Cb(255, 127, 0, 255));
}

// Exact equality pins the byte-to-float factor to this float constant; 255 times it is only
// required to be within 1e-6 of 1.
TEST(ColorConversion, ByteToFloatUsesTheSinglePrecisionConstant) {
    const Cf c(Cb(0, 51, 255, 128));
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 51 * 0.003921569f);
    EXPECT_EQ(c.b, 255 * 0.003921569f);
    EXPECT_NEAR(c.b, 1.0f, 1e-6f);
    EXPECT_EQ(c.a, 128 * 0.003921569f);
}

// Float-to-byte truncates, so a byte survives only if v * factor * 255 never lands just below v;
// all 256 values are checked.
TEST(ColorConversion, EveryByteSurvivesTheRoundTrip) {
    for (int v = 0; v < 256; ++v) {
        // Green runs the other way, so each value is checked on two channels.
        const Cb byte(v, 255 - v, v, 255);
        EXPECT_EQ(Cb(Cf(byte)), byte) << v;
    }
}

// ---------------------------------------------------------------- arithmetic

TEST(ColorArithmetic, ColourWithOffsetClampsEveryChannel) {
    struct Case {
        const char* name;
        Cf result;
        Cf expected;
    };
    const Cf grey(0.5f, 0.5f, 0.5f, 1);
    // Worked rows: 0.5 + 0.7 = 1.2 clamps to 1, alpha 1 + 0.5 clamps to 1, blue 0.5 - (-1) = 1.5
    // clamps to 1, and 0.5 / 0 = +inf clamps to 1.
    const Case cases[] = {
        {"add", grey + Off(0.7f, -0.7f, 0, 0), Cf(1, 0, 0.5f, 1)},
        {"add alpha", grey + Off(0, 0, 0, 0.5f), Cf(0.5f, 0.5f, 0.5f, 1)},
        {"sub", grey - Off(0.25f, 0.75f, -1, 0.5f), Cf(0.25f, 0, 1, 0.5f)},
        {"mul", grey * Off(4, -1, 0.5f, 0.5f), Cf(1, 0, 0.25f, 0.5f)},
        {"div", grey / Off(0.25f, -2, 2, 4), Cf(1, 0, 0.25f, 0.25f)},
        {"div by zero", grey / Off(0, 0, 0, 0), Cf(1, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    // 0 / 0 is NaN, which the clamp keeps.
    EXPECT_TRUE(std::isnan((Cf(0, 0, 0, 0) / Off(0, 0, 0, 0)).r));
}

// Offset arithmetic, both with a scalar and component-wise, gives plain float results with no
// clamp to [0, 1].
TEST(ColorArithmetic, OffsetsNeverClamp) {
    EXPECT_EQ(Off(1, 1, 1, 1) + 2.0f, Off(3, 3, 3, 3));
    EXPECT_EQ(Off(1, 2, 3, 4) - 5.0f, Off(-4, -3, -2, -1));
    EXPECT_EQ(Off(1, 2, 3, 4) * -2.0f, Off(-2, -4, -6, -8));
    EXPECT_EQ(Off(1, 2, 3, 4) / 2.0f, Off(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(Off(1, 2, 3, 4) + Off(4, 3, 2, 1), Off(5, 5, 5, 5));
    EXPECT_EQ(Off(1, 2, 3, 4) - Off(4, 3, 2, 1), Off(-3, -1, 1, 3));
    EXPECT_EQ(Off(1, 2, 3, 4) * Off(4, 3, 2, 1), Off(4, 6, 6, 4));
    EXPECT_EQ(Off(1, 2, 3, 4) / Off(4, 4, 2, -1), Off(0.25f, 0.5f, 1.5f, -4));
    EXPECT_EQ(Off(), Off(0, 0, 0, 0));
}

// Equality uses float ==, so -0 equals 0 and NaN never equals itself; byte colours from 257 to 260
// narrow to 1 to 4 before they are compared.
TEST(ColorArithmetic, EqualityIsNumeric) {
    EXPECT_EQ(Cf(0.0f, 0, 0, 1), Cf(-0.0f, 0, 0, 1));
    EXPECT_NE(Cf(0.5f, 0, 0, 1), Cf(0.5f, 0, 0, 0.5f));
    EXPECT_NE(Cf(kNaN, 0, 0, 1), Cf(kNaN, 0, 0, 1));
    EXPECT_EQ(Cb(1, 2, 3, 4), Cb(257, 258, 259, 260));
    EXPECT_NE(Cb(1, 2, 3, 4), Cb(1, 2, 3, 5));
}

} // namespace
