/*
 * Tests the Vector2, Vector3 and Vector4 templates for int, float and double, along with the free
 * functions project and reflect. Mixed operands follow fixed rules: a Vector2 with a Vector3 uses
 * only x and y, and a Vector3 with a Vector2 counts the missing z as 0. A Vector4 keeps the left w
 * in addition, subtraction, negation and scaling, and its length ignores w. Integer vectors
 * truncate, give 0 on division by zero, wrap on overflow, and normalise to zero unless their
 * truncated length is 1. Float angles, rotation and Rodrigues rotation are checked against exact
 * values, fixed-seed random cases and a double-precision reference.
 */
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/VectorFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using V2i = Vector2<int>;
using V2f = Vector2<float>;
using V2d = Vector2<double>;
using V3i = Vector3<int>;
using V3f = Vector3<float>;
using V3d = Vector3<double>;
using V4f = Vector4<float>;

constexpr float kPi = 3.14159265358979f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Checks z only when V is V3f; other types are compared on x and y alone.
template <typename V>
void expectNear(const V& actual, const V& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    if constexpr (std::is_same_v<V, V3f>) {
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

// ---------------------------------------------------------------- constructors

TEST(VectorConstruction, FillsComponentsAsDocumented) {
    EXPECT_EQ(V2f(), V2f(0, 0));
    EXPECT_EQ(V2f(3), V2f(3, 3));
    // Converting from an int vector or a Vector3 keeps x and y and drops z.
    EXPECT_EQ(V2f(V2i(-2, 7)), V2f(-2, 7));
    EXPECT_EQ(V2f(V3f(1, 2, 3)), V2f(1, 2));

    EXPECT_EQ(V3f(), V3f(0, 0, 0));
    EXPECT_EQ(V3f(4), V3f(4, 4, 4));
    EXPECT_EQ(V3f(1, 2), V3f(1, 2, 0));
    // A Vector2 becomes a Vector3 with z = 0.
    EXPECT_EQ(V3f(V2f(5, 6)), V3f(5, 6, 0));
}

// Fill and three-argument constructors set w to 1, but the empty one sets it to 0.
TEST(VectorConstruction, Vector4DefaultsWToOneUnlessGivenAndZeroWhenEmpty) {
    const V4f fill(2);
    EXPECT_EQ(fill, V4f(2, 2, 2, 1));
    EXPECT_EQ(V4f(1, 2, 3), V4f(1, 2, 3, 1));
    const V4f empty;
    EXPECT_EQ(empty, V4f(0, 0, 0, 0));
}

// ---------------------------------------------------------------- operators

TEST(VectorOperators, Vector2FloatComponentWiseAndScalar) {
    const V2f a(6, -8);
    EXPECT_EQ(-a, V2f(-6, 8));
    EXPECT_EQ(a + V2f(1, 2), V2f(7, -6));
    EXPECT_EQ(a - V2f(1, 2), V2f(5, -10));
    EXPECT_EQ(a * V2f(0.5f, 2), V2f(3, -16));
    EXPECT_EQ(a / V2f(3, -4), V2f(2, 2));
    EXPECT_EQ(a * 0.5f, V2f(3, -4));
    EXPECT_EQ(a / 2.0f, V2f(3, -4));
}

TEST(VectorOperators, Vector2WithVector3IgnoresZ) {
    const V2f a(6, 8);
    const V3f b(2, 4, 0); // z = 0 must not turn the division into NaN
    EXPECT_EQ(a + b, V2f(8, 12));
    EXPECT_EQ(a - b, V2f(4, 4));
    EXPECT_EQ(a * b, V2f(12, 32));
    EXPECT_EQ(a / b, V2f(3, 2));
}

// Multiplying by a Vector2 makes z = 3 * 0 = 0, while + and - leave z at 3; dividing gives 3 / 0 =
// +inf, and 0 / 0 gives NaN.
TEST(VectorOperators, Vector3WithVector2CountsItAsZEqualsZero) {
    const V3f v(1, 2, 3);
    EXPECT_EQ(v * V2f(2, 2), V3f(2, 4, 0));
    EXPECT_EQ(v + V2f(1, 1), V3f(2, 3, 3));
    EXPECT_EQ(v - V2f(1, 1), V3f(0, 1, 3));

    const V3f q = v / V2f(1, 2);
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 1);
    EXPECT_EQ(q.z, kInf);
    EXPECT_TRUE(std::isnan((V3f(1, 2, 0) / V2f(1, 2)).z));
}

TEST(VectorOperators, Vector3ComponentWiseAndScalar) {
    const V3f a(2, -4, 8);
    EXPECT_EQ(-a, V3f(-2, 4, -8));
    EXPECT_EQ(a + V3f(1, 1, 1), V3f(3, -3, 9));
    EXPECT_EQ(a - V3f(1, 1, 1), V3f(1, -5, 7));
    EXPECT_EQ(a * V3f(2, 3, 0.5f), V3f(4, -12, 4));
    EXPECT_EQ(a / V3f(2, -4, 8), V3f(1, 1, 1));
    EXPECT_EQ(a * 2.0f, V3f(4, -8, 16));
    EXPECT_EQ(a / 2.0f, V3f(1, -2, 4));
}

TEST(VectorOperators, Vector4WorksOnXyzAndKeepsTheLeftW) {
    // Add, subtract, negate and scale touch only x, y and z.
    EXPECT_EQ(V4f(1, 2, 3, 7) + V4f(1, 1, 1, 5), V4f(2, 3, 4, 7));
    EXPECT_EQ(V4f(1, 2, 3, 7) - V4f(1, 1, 1, 5), V4f(0, 1, 2, 7));
    EXPECT_EQ(-V4f(1, 2, 3, 7), V4f(-1, -2, -3, 7));
    EXPECT_EQ(V4f(1, 2, 3, 7) * 2.0f, V4f(2, 4, 6, 7));
    // Multiplying two Vector4s multiplies w as well (7 * 5 = 35).
    EXPECT_EQ(V4f(1, 2, 3, 7) * V4f(2, 3, 4, 5), V4f(2, 6, 12, 35));
    // dot uses all four components: 5 + 12 + 21 + 32 = 70.
    EXPECT_EQ(V4f::dot(V4f(1, 2, 3, 4), V4f(5, 6, 7, 8)), 70.0f);
}

// Equality uses float ==, so signed zeros match and NaN never does.
TEST(VectorOperators, EqualityIsNumeric) {
    EXPECT_EQ(V2f(0.0f, 1), V2f(-0.0f, 1));
    EXPECT_EQ(V3f(0.0f, 0.0f, 0.0f), V3f(-0.0f, -0.0f, -0.0f));
    EXPECT_EQ(V4f(0.0f, 0, 0, 0), V4f(-0.0f, 0, 0, 0));
    EXPECT_NE(V2f(kNaN, 0), V2f(kNaN, 0));
    EXPECT_NE(V3f(1, 2, 3), V3f(1, 2, 4));
    EXPECT_NE(V4f(1, 2, 3, 4), V4f(1, 2, 3, 5));
}

// ---------------------------------------------------------------- lengths

TEST(VectorLength, FloatLengthsAndNormalisation) {
    EXPECT_EQ(V2f(3, 4).length(), 5.0f);
    EXPECT_EQ(V2f(3, 4).lengthSqrd(), 25.0f);
    EXPECT_EQ(V3f(2, 3, 6).length(), 7.0f);
    // w is left out of the length: sqrt(9 + 16 + 0) = 5.
    EXPECT_EQ(V4f(3, 4, 0, 9).length(), 5.0f);
    EXPECT_EQ(V4f(3, 4, 0, 9).lengthSqrd(), 25.0f);

    expectNear(V2f(3, 4).normalized(), V2f(0.6f, 0.8f), 1e-7f);
    expectNear(V3f(0, 3, 4).normalized(), V3f(0, 0.6f, 0.8f), 1e-7f);

    V2f v(3, 4);
    v.toLength(10);
    expectNear(v, V2f(6, 8), 1e-6f);
    V3f w(0, 0, -2);
    w.toLength(3);
    EXPECT_EQ(w, V3f(0, 0, -3));

    // normalize scales x, y and z and leaves w at 9.
    V4f h(0, 3, 4, 9);
    h.normalize();
    EXPECT_NEAR(h.y, 0.6f, 1e-7f);
    EXPECT_NEAR(h.z, 0.8f, 1e-7f);
    EXPECT_EQ(h.w, 9.0f);
}

TEST(VectorLength, NormalisedCopyLeavesReceiverAlone) {
    const V2f v(3, 4);
    (void)v.normalized();
    EXPECT_EQ(v, V2f(3, 4));
}

// A zero length divides by zero, turning every normalised component into NaN; the Vector4 keeps
// its w.
TEST(VectorLength, ZeroFloatVectorNormalisesToNaN) {
    const V2f v2 = V2f(0, 0).normalized();
    EXPECT_TRUE(std::isnan(v2.x) && std::isnan(v2.y));
    const V3f v3 = V3f().normalized();
    EXPECT_TRUE(std::isnan(v3.x) && std::isnan(v3.y) && std::isnan(v3.z));
    const V4f v4 = V4f(0, 0, 0, 2).normalized();
    EXPECT_TRUE(std::isnan(v4.x));
    EXPECT_EQ(v4.w, 2.0f);
}

// ---------------------------------------------------------------- integer vectors

TEST(IntegerVector, NormaliseKeepsUnitLengthAndZeroesTheRest) {
    struct Case {
        V2i v;
        V2i normalized;
        V2i toLength5;
    };
    // The rule is that a truncated length of 1 keeps the vector and any other length zeroes it. So
    // (2, 0) becomes (0, 0) rather than (1, 0), and toLength scales only the kept unit vectors.
    const Case cases[] = {
        {{3, 4}, {0, 0}, {0, 0}},       {{1, 0}, {1, 0}, {5, 0}},
        {{0, -1}, {0, -1}, {0, -5}},    {{1, 1}, {1, 1}, {5, 5}}, // length sqrt(2) truncates to 1
        {{-1, -1}, {-1, -1}, {-5, -5}}, {{0, 0}, {0, 0}, {0, 0}}, // length 0: no SIGFPE
        {{2, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = (" << c.v.x << ", " << c.v.y << ")");
        EXPECT_EQ(c.v.normalized(), c.normalized);
        V2i n = c.v;
        n.normalize();
        EXPECT_EQ(n, c.normalized);
        V2i t = c.v;
        t.toLength(5);
        EXPECT_EQ(t, c.toLength5);
    }
}

TEST(IntegerVector, LengthTruncates) {
    EXPECT_EQ(V2i(3, 4).length(), 5);
    EXPECT_EQ(V2i(1, 1).length(), 1);
    // The int length is the square root truncated toward zero.
    EXPECT_EQ(V2i(2, 3).length(), 3); // sqrt(13) = 3.6
    EXPECT_EQ(V2i(3, 4).lengthSqrd(), 25);
}

TEST(IntegerVector, DivisionByZeroGivesZeroComponents) {
    // A zero divisor gives a 0 component instead of trapping.
    EXPECT_EQ(V2i(7, -7) / 0, V2i(0, 0));
    EXPECT_EQ(V2i(7, 8) / V2i(0, 2), V2i(0, 4));
    EXPECT_EQ(V2i(7, 8) / V2i(2, 0), V2i(3, 0));
    EXPECT_EQ(V3i(1, 2, 3) / V2i(1, 2), V3i(1, 1, 0)); // the Vector2's z is 0
    EXPECT_EQ(V3i(1, 2, 3) / 0, V3i(0, 0, 0));
}

TEST(IntegerVector, DivisionTruncatesTowardZero) {
    EXPECT_EQ(V2i(7, -7) / 2, V2i(3, -3));
    EXPECT_EQ(V2i(-9, 9) / V2i(4, -4), V2i(-2, -2));
}

TEST(IntegerVector, ExtremeValuesWrapInsteadOfOverflowing) {
    // INT_MIN / -1 and -INT_MIN wrap back to INT_MIN.
    EXPECT_EQ(V2i(INT_MIN, 6) / -1, V2i(INT_MIN, -6));
    EXPECT_EQ(V2i(INT_MIN, INT_MIN) / V2i(-1, 1), V2i(INT_MIN, INT_MIN));
    EXPECT_EQ(-V2i(INT_MIN, INT_MAX), V2i(INT_MIN, -INT_MAX));
    EXPECT_EQ(V2i(INT_MAX, 0) + V2i(1, 0), V2i(INT_MIN, 0));
    EXPECT_EQ(V2i(INT_MIN, 0) - V2i(1, 0), V2i(INT_MAX, 0));
    EXPECT_EQ(V2i(INT_MIN, 0) * -1, V2i(INT_MIN, 0));
    // 65536 * 65536 = 2^32 wraps to 0, so each dot term and their sum vanish.
    EXPECT_EQ(V2i(65536, 0) * V2i(65536, 1), V2i(0, 0));
    EXPECT_EQ(V2i::dot(V2i(65536, 65536), V2i(65536, 65536)), 0);
    // The z term is INT_MAX^2 = 2^62 - 2^32 + 1, whose low 32 bits are 1.
    EXPECT_EQ(V3i::cross(V3i(INT_MAX, 0, 0), V3i(0, INT_MAX, 0)), V3i(0, 0, 1));

    // 50000^2 = 2500000000 wraps to a negative square; its length is 0.
    EXPECT_EQ(V2i(50000, 0).lengthSqrd(), static_cast<int>(2500000000u));
    EXPECT_EQ(V2i(50000, 0).length(), 0);
    EXPECT_EQ(V2i(50000, 0).normalized(), V2i(0, 0));
    EXPECT_EQ(V2i(INT_MIN, INT_MIN).getEuler(), -1); // square wraps to 0: -acos(0) truncated
}

TEST(IntegerVector, AnglesAreFloatResultsTruncated) {
    // getEuler is the float angle truncated toward zero, with its sign taken from y: -pi/2 gives
    // -1 and pi gives 3.
    EXPECT_EQ(V2i(0, -1).getEuler(), -1); // -pi/2
    EXPECT_EQ(V2i(-1, 0).getEuler(), 3);  // pi
    EXPECT_EQ(V2i(1, 0).getEuler(), 0);
    // Non-unit vectors normalise to zero, so acos sees 0: pi/2 truncates to 1.
    EXPECT_EQ(V2i(0, 0).getEuler(), 1);
    EXPECT_EQ(V2i(5, -5).getEuler(), -1);

    // The angle is acos of the dot of the two normalised vectors, truncated; a zero vector
    // normalises to zero, so acos(0) = pi/2 gives 1.
    EXPECT_EQ(V2i::angle(V2i(1, 0), V2i(-1, 0)), 3);
    EXPECT_EQ(V2i::angle(V2i(1, 0), V2i(0, 1)), 1);
    EXPECT_EQ(V2i::angle(V2i(1, 1), V2i(1, 1)), 0); // dot 2 clamps to 1
    EXPECT_EQ(V2i::angle(V2i(0, 0), V2i(3, 4)), 1);
}

TEST(IntegerVector, RotatedTruncatesAndRejectsOutOfRangeResults) {
    EXPECT_EQ(V2i(10, 0).rotated(1), V2i(5, 8)); // (10 cos 1, 10 sin 1) = (5.4, 8.4)
    // 10 cos 3 = -9.9 truncates to -9, and 10 sin 3 = 1.4 truncates to 1.
    EXPECT_EQ(V2i(10, 0).rotated(3), V2i(-9, 1));
    EXPECT_EQ(V2i(3, -4).rotated(0), V2i(3, -4));
    // float(INT_MAX) is 2^31, outside int: the component becomes 0, not UB.
    EXPECT_EQ(V2i(INT_MAX, 1).rotated(0), V2i(0, 1));
}

// ---------------------------------------------------------------- Vector2 angles

TEST(Vector2Angles, GetEulerIsSignedAgainstTheXAxis) {
    struct Case {
        V2f v;
        float radians;
    };
    // The range is (-pi, pi]: y = -0 with x < 0 still gives +pi, and the length does not matter.
    const Case cases[] = {
        {{1, 0}, 0},         {{0, 1}, kPi / 2},      {{0, -1}, -kPi / 2},
        {{-1, 0}, kPi},      {{-1, -0.0f}, kPi},     {{1, 1}, kPi / 4},
        {{1, -1}, -kPi / 4}, {{-3, 3}, 3 * kPi / 4}, {{-3, -3}, -3 * kPi / 4},
        {{5, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = (" << c.v.x << ", " << c.v.y << ")");
        EXPECT_NEAR(c.v.getEuler(), c.radians, 1e-6f);
    }
    EXPECT_TRUE(std::isnan(V2f(0, 0).getEuler()));
}

// The result is unsigned, so directions on either side of the x axis give the same angle.
TEST(Vector2Angles, AngleIsUnsignedBetweenTheVectors) {
    EXPECT_NEAR(V2f::angle(V2f(1, 0), V2f(0, 3)), kPi / 2, 1e-6f);
    EXPECT_NEAR(V2f::angle(V2f(1, 0), V2f(0, -3)), kPi / 2, 1e-6f);
    EXPECT_NEAR(V2f::angle(V2f(2, 2), V2f(-1, 0)), 3 * kPi / 4, 1e-6f);
    EXPECT_EQ(V2f::angle(V2f(1, 0), V2f(-4, 0)), acosf(-1.0f));
    // A zero vector gives NaN.
    EXPECT_TRUE(std::isnan(V2f::angle(V2f(0, 0), V2f(1, 0))));
}

// The cosine is clamped to [-1, 1]: rounding pushes the dot product of
// parallel unit vectors past 1 for many inputs, which acosf turns into NaN.
TEST(Vector2Angles, ParallelVectorsNeverGiveNaN) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-1000, 1000);
    int clampedToExactZero = 0;
    for (int i = 0; i < 20000; ++i) {
        const V2f v(coord(rng), coord(rng));
        // Near-zero vectors are skipped because normalising them loses too much precision.
        if (v.lengthSqrd() < 1e-6f) continue;
        const float same = V2f::angle(v, v);
        const float scaled = V2f::angle(v, v * 3.0f);
        const float opposite = V2f::angle(v, -v);
        ASSERT_FALSE(std::isnan(same) || std::isnan(scaled) || std::isnan(opposite))
            << "v = (" << v.x << ", " << v.y << ")";
        // acosf is steep next to 1: one rounding step below 1 is about 3.5e-4 rad.
        EXPECT_LT(same, 1e-3f);
        EXPECT_LT(scaled, 1e-3f);
        EXPECT_GT(opposite, kPi - 1e-3f);
        if (same == 0) ++clampedToExactZero;
    }
    // At least one parallel pair must give exactly 0, showing that the clamped cosine reaches
    // acosf(1).
    EXPECT_GT(clampedToExactZero, 0);
    EXPECT_EQ(V2f::angle(V2f(1, 0), V2f(1, 0)), 0.0f);
    EXPECT_EQ(V2f::angle(V2f(0, 7), V2f(0, 7)), 0.0f);
}

TEST(Vector2Angles, RotatedIsCounterClockwise) {
    // A positive angle turns x toward y.
    expectNear(V2f(1, 0).rotated(kPi / 2), V2f(0, 1), 1e-6f);
    expectNear(V2f(0, 1).rotated(kPi / 2), V2f(-1, 0), 1e-6f);
    expectNear(V2f(2, 0).rotated(-kPi / 2), V2f(0, -2), 1e-6f);
    expectNear(V2f(3, 4).rotated(kPi), V2f(-3, -4), 1e-5f);
    // A zero angle returns the input exactly.
    EXPECT_EQ(V2f(3, 4).rotated(0), V2f(3, 4));
}

// ---------------------------------------------------------------- Vector3

TEST(Vector3Products, CrossIsRightHanded) {
    EXPECT_EQ(V3f::cross(V3f(1, 0, 0), V3f(0, 1, 0)), V3f(0, 0, 1));
    EXPECT_EQ(V3f::cross(V3f(0, 1, 0), V3f(0, 0, 1)), V3f(1, 0, 0));
    EXPECT_EQ(V3f::cross(V3f(0, 1, 0), V3f(1, 0, 0)), V3f(0, 0, -1));
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    EXPECT_EQ(V3f::cross(V3f(1, 2, 3), V3f(4, 5, 6)), V3f(-3, 6, -3));
    EXPECT_EQ(V3f::dot(V3f(1, 2, 3), V3f(4, 5, 6)), 32.0f);
}

TEST(Vector3Rotate, RotatesRightHandedAboutTheAxis) {
    expectNear(V3f::rotate(V3f(1, 0, 0), V3f(0, 0, 1), kPi / 2), V3f(0, 1, 0), 1e-6f);
    expectNear(V3f::rotate(V3f(0, 1, 0), V3f(1, 0, 0), kPi / 2), V3f(0, 0, 1), 1e-6f);
    // The axis (0, 5, 0) is not unit length, yet it rotates the same as (0, 1, 0).
    expectNear(V3f::rotate(V3f(0, 0, 1), V3f(0, 5, 0), kPi / 2), V3f(1, 0, 0), 1e-6f);
    // The axis need not be a unit vector and the component along it is kept.
    expectNear(V3f::rotate(V3f(1, 0, 7), V3f(0, 0, -3), kPi / 2), V3f(0, -1, 7), 1e-5f);
}

TEST(Vector3Rotate, MatchesRodriguesFormula) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-5, 5);
    for (int i = 0; i < 500; ++i) {
        const V3f v(coord(rng), coord(rng), coord(rng));
        const V3f axis(coord(rng), coord(rng), coord(rng));
        const float angle = coord(rng);
        // Short axes, and vectors nearly parallel to the axis, are skipped because they leave
        // little to rotate and magnify rounding.
        if (axis.length() < 0.1f || V3f::cross(axis, v).length() < 0.1f) continue;
        // v cos + (k x v) sin + k (k . v)(1 - cos), in double.
        const double len =
            std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
        const double k[3] = {axis.x / len, axis.y / len, axis.z / len};
        const double kv = k[0] * v.x + k[1] * v.y + k[2] * v.z;
        const double kxv[3] = {k[1] * v.z - k[2] * v.y, k[2] * v.x - k[0] * v.z,
                               k[0] * v.y - k[1] * v.x};
        const double c = std::cos(double(angle)), s = std::sin(double(angle));
        const V3f expected(float(v.x * c + kxv[0] * s + k[0] * kv * (1 - c)),
                           float(v.y * c + kxv[1] * s + k[1] * kv * (1 - c)),
                           float(v.z * c + kxv[2] * s + k[2] * kv * (1 - c)));
        SCOPED_TRACE(i);
        expectNear(V3f::rotate(v, axis, angle), expected, 1e-4f);
    }
}

TEST(Vector3Rotate, VectorAlongTheAxisComesBackUnchanged) {
    const V3f cases[][2] = {
        {{0, 0, 2}, {0, 0, 1}}, {{0, 0, -2}, {0, 0, 1}},   {{3, 3, 3}, {1, 1, 1}},
        {{0, 0, 0}, {1, 2, 3}}, {{-1, 2, -3}, {2, -4, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "v = (" << c[0].x << ", " << c[0].y << ", " << c[0].z << ")");
        // A vector along the axis, either way or zero, must come back bit for bit.
        EXPECT_EQ(V3f::rotate(c[0], c[1], 1.0f), c[0]);
    }
}

TEST(Vector3Rotate, ZeroAxisGivesNaN) {
    // Normalising a zero axis divides by zero.
    EXPECT_TRUE(std::isnan(V3f::rotate(V3f(1, 2, 3), V3f(0, 0, 0), 1.0f).x));
}

// ---------------------------------------------------------------- project and reflect

TEST(VectorProjectReflect, FloatAndDouble) {
    // reflect keeps the part of v along n and negates the rest, so (1, 1) about (1, 0) gives (1,
    // -1).
    EXPECT_EQ(reflect(V2f(1, 1), V2f(1, 0)), V2f(1, -1));
    EXPECT_EQ(reflect(V2f(1, 1), V2f(0, 5)), V2f(-1, 1));
    // project returns the part of v along n, so n's length and sign do not matter.
    EXPECT_EQ(project(V2f(2, 3), V2f(10, 0)), V2f(2, 0));
    EXPECT_EQ(project(V2f(2, 3), V2f(0, -4)), V2f(0, 3));
    expectNear(project(V2f(2, 0), V2f(1, 1)), V2f(1, 1), 1e-6f);
    expectNear(reflect(V2f(1, 0), V2f(1, 1)), V2f(0, 1), 1e-6f);

    EXPECT_EQ(reflect(V3f(1, 1, 1), V3f(0, 0, 2)), V3f(-1, -1, 1));
    EXPECT_EQ(project(V3f(2, 3, 4), V3f(0, 0, 9)), V3f(0, 0, 4));

    EXPECT_EQ(reflect(V2d(1, 1), V2d(1, 0)), V2d(1, -1));
    EXPECT_EQ(project(V2d(2, 3), V2d(10, 0)), V2d(2, 0));
    EXPECT_EQ(reflect(V3d(1, 2, 3), V3d(0, 3, 0)), V3d(-1, 2, -3));
    EXPECT_EQ(project(V3d(1, 2, 3), V3d(4, 0, 0)), V3d(1, 0, 0));
}

TEST(VectorProjectReflect, ZeroFloatDirectionGivesNaN) {
    EXPECT_TRUE(std::isnan(project(V2f(1, 2), V2f(0, 0)).x));
    EXPECT_TRUE(std::isnan(reflect(V3f(1, 2, 3), V3f(0, 0, 0)).y));
}

TEST(VectorProjectReflect, IntegerDirectionsNormaliseWithIntegerRules) {
    // A unit direction works as in float.
    EXPECT_EQ(project(V2i(2, 3), V2i(1, 0)), V2i(2, 0));
    EXPECT_EQ(reflect(V2i(1, 1), V2i(1, 0)), V2i(1, -1));
    EXPECT_EQ(reflect(V3i(1, 2, 3), V3i(0, -1, 0)), V3i(-1, 2, -3));
    // Longer (or zero) directions normalise to zero: no SIGFPE.
    EXPECT_EQ(project(V2i(2, 3), V2i(10, 0)), V2i(0, 0));
    EXPECT_EQ(project(V2i(2, 3), V2i(0, 0)), V2i(0, 0));
    // With a zero projection, the reflection is just -v.
    EXPECT_EQ(reflect(V2i(2, 3), V2i(0, 0)), V2i(-2, -3));
    EXPECT_EQ(project(V3i(2, 3, 4), V3i(0, 0, 0)), V3i(0, 0, 0));
    EXPECT_EQ(reflect(V3i(INT_MIN, 0, 0), V3i(1, 0, 0)), V3i(INT_MIN, 0, 0));
}

} // namespace
