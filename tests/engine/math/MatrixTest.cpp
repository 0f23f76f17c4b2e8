/*
 * Tests Matrix4<float> through its public 16-element array m, which these cases read in row-major
 * order with the translation in elements 3, 7 and 11. It covers the zero and identity values, the
 * factory functions bit for bit, products with matrices and vectors, row and column access, the GL
 * transpose, and the inverses. fromElements and counting build fixed inputs. LogCapture sends
 * debug-log lines into a vector for as long as it lives, so the inverse tests can assert exactly
 * when the singular-matrix message appears. Matrix equality compares bits, so a change in the
 * order of float operations inside a factory or product can break these tests.
 */
#include "engine/math/Matrix4.h"

#include "engine/DebugLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using M4 = Matrix4<float>;
using V2f = Vector2<float>;
using V3f = Vector3<float>;
using V4f = Vector4<float>;

constexpr float kPi = 3.14159265358979f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Each singular inverse is expected to log exactly this text, trailing newline included.
const char* const kSingularLine = "Error: Trying to inverse matrix with determinant 0\n";

// Element i of the result is e[i], so the literal arrays below read as rows of four.
M4 fromElements(const float (&e)[16]) {
    M4 m;
    std::memcpy(m.m, e, sizeof e);
    return m;
}

// Every row is the previous row plus 4, so the matrix is singular (rank 2) and doubles as a
// singular case for the inverse tests.
M4 counting() {
    M4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i + 1);
    return m;
}

// Compares element by element with an absolute tolerance and reports the failing index.
void expectNearMatrix(const M4& actual, const M4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Collects debug-log lines for the lifetime of the object.
struct LogCapture {
    std::vector<std::string> lines;
    // lines is declared first, so it is built before the sink and destroyed after it. The callback
    // captures this, so a LogCapture must stay where it was created.
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};
};

// ---------------------------------------------------------------- values

TEST(MatrixBasics, DefaultZeroAndIdentity) {
    // The default constructor gives all zeros, not the identity.
    const M4 zero;
    for (float e : zero.m)
        EXPECT_EQ(e, 0.0f);

    M4 m = counting();
    m.identity();
    EXPECT_EQ(m, M4::createIdentity());
    m.zero();
    EXPECT_EQ(m, zero);
}

TEST(MatrixBasics, EqualityComparesBits) {
    EXPECT_EQ(counting(), counting());
    // Bitwise comparison tells +0 from -0, which float == would treat as equal.
    EXPECT_NE(M4::createScale(0.0f, 1, 1), M4::createScale(-0.0f, 1, 1));
    M4 a = counting(), b = counting();
    // Both NaNs come from the same constant and so share a bit pattern, which makes the matrices
    // compare equal.
    a.m[7] = b.m[7] = kNaN;
    EXPECT_EQ(a, b);
    b.m[15] = 17;
    EXPECT_NE(a, b);
}

// ---------------------------------------------------------------- factories

struct FactoryCase {
    const char* name;
    M4 actual;
    float expected[16];
};

TEST(MatrixFactories, ElementsBitForBit) {
    // The expected values come from cosf/sinf in float, so the factories must use the same
    // single-precision calls to match bit for bit.
    const float c = cosf(0.5f), s = sinf(0.5f);
    const FactoryCase cases[] = {
        {"identity", M4::createIdentity(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"translate",
         M4::createTranslate(1, 2, 3),
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
        {"scale", M4::createScale(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        {"rotateX", M4::createRotateX(0.5f), {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}},
        {"rotateY", M4::createRotateY(0.5f), {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}},
        {"rotateZ", M4::createRotateZ(0.5f), {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"skewY",
         M4::createSkewY(0.25f, -0.5f),
         {1, 0, 0, 0, tanf(0.25f), 1, tanf(-0.5f), 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Element 10 is +2 / (far - near); 3 and 7 are 0 / -2 = -0.
        {"ortho unit",
         M4::createOrtho(-1, 1, -1, 1, 0, 10),
         {1, 0, 0, -0.0f, 0, 1, 0, -0.0f, 0, 0, 0.2f, -1, 0, 0, 0, 1}},
        {"ortho screen",
         M4::createOrtho(0, 640, 480, 0, -1, 1),
         {2.0f / 640, 0, 0, -1, 0, 2.0f / -480, 0, 1, 0, 0, 1, -0.0f, 0, 0, 0, 1}},
        {"frustum symmetric",
         M4::createFrustum(-1, 1, -1, 1, 1, 10),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 11.0f / -9, -20.0f / 9, 0, 0, -1, 0}},
        {"frustum skewed",
         M4::createFrustum(-2, 1, -1, 3, 2, 8),
         {4.0f / 3, 0, -1.0f / 3, 0, 0, 1, 0.5f, 0, 0, 0, 10.0f / -6, -32.0f / 6, 0, 0, -1, 0}},
    };
    // Comparing whole matrices and then each element lets a failure name the element index.
    for (const FactoryCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        EXPECT_EQ(fc.actual, fromElements(fc.expected));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(fc.actual.m[i], fc.expected[i]) << "element " << i;
    }
}

// Element 10 is +2 / (10 - 0) = 0.2, not the negated value, and element 11 is -(10 + 0) / 10 = -1.
TEST(MatrixFactories, OrthoDepthElements) {
    const M4 m = M4::createOrtho(-1, 1, -1, 1, 0, 10);
    EXPECT_EQ(m.m[10], 0.2f);
    EXPECT_EQ(m.m[11], -1.0f);
}

// h = near tan(fov / 2) with the tangent in double; the case is chosen so the
// single-precision route would round differently.
TEST(MatrixFactories, PerspectiveTakesTheTangentInDouble) {
    // h is computed with std::tan in double and then narrowed to float.
    const float fov = 1.2f, aspect = 1.5f, near = 0.1f, far = 50;
    const float h = static_cast<float>(near * std::tan(fov * 0.5));
    // Precondition: if both routes gave the same h, the test could not tell them apart.
    ASSERT_NE(h, near * tanf(fov * 0.5f));

    const M4 p = M4::createPerspective(fov, aspect, near, far);
    // The perspective matrix must equal a frustum spanning aspect * h horizontally and h
    // vertically.
    EXPECT_EQ(p, M4::createFrustum(-aspect * h, aspect * h, -h, h, near, far));
    EXPECT_EQ(p.m[5], (near + near) / (h + h));
    EXPECT_EQ(p.m[14], -1.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    // (h - h) / (2 h): positive zero.
    EXPECT_FALSE(std::signbit(p.m[2]));
    EXPECT_FALSE(std::signbit(p.m[6]));
    // With a symmetric frustum the off-centre terms are (h - h) / 2h, which is +0 and not -0.
    EXPECT_EQ(p.m[2], 0.0f);
    EXPECT_EQ(p.m[6], 0.0f);
}

// With fov pi/2, h = tan(pi/4) = 1, so element 5 = 2n / 2h = 1, and with aspect 1 element 0 is
// also 1.
TEST(MatrixFactories, PerspectiveFovIsRadians) {
    // A 90 degree field of view at near = 1 spans -1..1 vertically.
    const M4 p = M4::createPerspective(kPi / 2, 1, 1, 100);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[0], 1.0f, 1e-6f);
}

// ---------------------------------------------------------------- products

TEST(MatrixProduct, RowByColumn) {
    // Row 0 times column 0 is 1*1 + 2*5 + 3*9 + 4*13 = 90.
    const float square[16] = {90,  100, 110, 120, 202, 228, 254, 280,
                              314, 356, 398, 440, 426, 484, 542, 600};
    EXPECT_EQ(counting() * counting(), fromElements(square));
    EXPECT_EQ(counting() * M4::createIdentity(), counting());
    EXPECT_EQ(M4::createIdentity() * counting(), counting());
}

// With translate on the left the point is scaled first and the translation column stays (1, 2, 3);
// the other order scales the translation to (2, 6, 12).
TEST(MatrixProduct, RightOperandActsFirst) {
    const float ts[16] = {2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1};
    const float st[16] = {2, 0, 0, 2, 0, 3, 0, 6, 0, 0, 4, 12, 0, 0, 0, 1};
    EXPECT_EQ(M4::createTranslate(1, 2, 3) * M4::createScale(2, 3, 4), fromElements(ts));
    EXPECT_EQ(M4::createScale(2, 3, 4) * M4::createTranslate(1, 2, 3), fromElements(st));

    M4 m = M4::createIdentity();
    // In-place calls multiply on the right, so the scale acts first: (1,0,0) becomes (2,0,0) and
    // then (3,0,0).
    m.translate(V3f(1, 0, 0));
    m.scale(V3f(2, 2, 2));
    EXPECT_EQ(m * V3f(1, 0, 0), V3f(3, 0, 0));

    // Here the translation acts first: (1,0,0) becomes (2,0,0) and then (4,0,0).
    M4 r = M4::createIdentity();
    r.scale(V3f(2, 2, 2));
    r.translate(V3f(1, 0, 0));
    EXPECT_EQ(r * V3f(1, 0, 0), V3f(4, 0, 0));
}

TEST(MatrixProduct, InPlaceOperationsMultiplyOnTheRight) {
    // A base with both translation and rotation makes left and right multiplication give different
    // results.
    const M4 base = M4::createTranslate(1, 2, 3) * M4::createRotateY(0.3f);
    M4 m = base;
    m.translate(V3f(4, 5, 6));
    EXPECT_EQ(m, base * M4::createTranslate(4, 5, 6));
    m = base;
    m.scale(V3f(2, 3, 4));
    EXPECT_EQ(m, base * M4::createScale(2, 3, 4));
    m = base;
    m.rotateX(0.7f);
    EXPECT_EQ(m, base * M4::createRotateX(0.7f));
    m = base;
    m.rotateY(0.7f);
    EXPECT_EQ(m, base * M4::createRotateY(0.7f));
    m = base;
    m.rotateZ(0.7f);
    EXPECT_EQ(m, base * M4::createRotateZ(0.7f));
}

TEST(MatrixProduct, TimesVectors) {
    // A Vector3 is treated as a point with w = 1, so the translation is applied.
    EXPECT_EQ(M4::createTranslate(1, 2, 3) * V3f(0, 0, 0), V3f(1, 2, 3));
    const V2f turned = M4::createRotateZ(kPi / 2) * V2f(1, 0);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);

    // Vector4: the full product.
    EXPECT_EQ(counting() * V4f(1, 2, 3, 4), V4f(30, 70, 110, 150));
    // Vector3: the point (x, y, z, 1), rows 0 to 2, no division by w.
    EXPECT_EQ(counting() * V3f(1, 2, 3), V3f(18, 46, 74));
    // Vector2: the point (x, y, 0, 1); the z column and row 3 play no part.
    M4 m = counting();
    // Elements 2 and 6 hold the z column of rows 0 and 1; a NaN there would spoil the result if
    // the Vector2 product used them. Row 0 gives 1 + 4 + 4 = 9.
    m.m[2] = m.m[6] = kNaN;
    EXPECT_EQ(m * V2f(1, 2), V2f(9, 25));
}

// ---------------------------------------------------------------- rows, columns, parts

TEST(MatrixAccess, RowsAndColumns) {
    // Row r is elements 4r to 4r+3; column c is elements c, c+4, c+8 and c+12.
    const M4 m = counting();
    EXPECT_EQ(m.getRow(0), V4f(1, 2, 3, 4));
    EXPECT_EQ(m.getRow(3), V4f(13, 14, 15, 16));
    EXPECT_EQ(m.getCol(0), V4f(1, 5, 9, 13));
    EXPECT_EQ(m.getCol(3), V4f(4, 8, 12, 16));

    M4 r;
    r.setRow(2, V4f(1, 2, 3, 4));
    EXPECT_EQ(r.m[8], 1.0f);
    EXPECT_EQ(r.m[11], 4.0f);
    M4 c;
    c.setCol(1, V4f(1, 2, 3, 4));
    EXPECT_EQ(c.m[1], 1.0f);
    EXPECT_EQ(c.m[13], 4.0f);
    // After the transpose, the column written above reads back as row 1.
    c.transpose();
    EXPECT_EQ(c.getRow(1), V4f(1, 2, 3, 4));
}

// Indices below 0 or above 3, down to the int extremes, read as zero vectors, and writes to them
// leave every element unchanged.
TEST(MatrixAccess, IndexOutsideTheMatrixReadsZeroAndWritesNothing) {
    const int indices[] = {-1, 4, 9, 16, INT_MIN, INT_MAX};
    for (int i : indices) {
        SCOPED_TRACE(i);
        M4 m = counting();
        EXPECT_EQ(m.getRow(i), V4f(0, 0, 0, 0));
        EXPECT_EQ(m.getCol(i), V4f(0, 0, 0, 0));
        m.setRow(i, V4f(kNaN, kNaN, kNaN, kNaN));
        m.setCol(i, V4f(kNaN, kNaN, kNaN, kNaN));
        EXPECT_EQ(m, counting());
    }
}

// getTranslation reads elements 3, 7 and 11, and getScale reads the diagonal.
TEST(MatrixAccess, TranslationAndScale) {
    const M4 m = M4::createTranslate(1, 2, 3) * M4::createScale(4, 5, 6);
    EXPECT_EQ(m.getTranslation(), V3f(1, 2, 3));
    EXPECT_EQ(m.getScale(), V3f(4, 5, 6));
    // The diagonal, not the scale, once rotated.
    EXPECT_EQ((M4::createRotateZ(kPi / 3) * M4::createScale(2, 2, 2)).getScale().z, 2.0f);
}

// Transposing maps element 4r + c to element 4c + r.
TEST(MatrixAccess, TransposeAndGLMatrix) {
    M4 t = counting();
    t.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.m[4 * r + c], counting().m[4 * c + r]) << r << "," << c;

    const M4 m = M4::createTranslate(7, 8, 9);
    // getGLMatrix returns the transpose, moving the translation to elements 12 to 14 and leaving
    // the receiver unchanged.
    const M4 gl = m.getGLMatrix();
    EXPECT_EQ(gl.m[12], 7.0f);
    EXPECT_EQ(gl.m[13], 8.0f);
    EXPECT_EQ(gl.m[14], 9.0f);
    EXPECT_EQ(gl.m[3], 0.0f);
    EXPECT_EQ(m, M4::createTranslate(7, 8, 9));
    EXPECT_EQ(gl, [&] {
        M4 copy = m;
        copy.transpose();
        return copy;
    }());
}

// ---------------------------------------------------------------- inverse

M4 trs(V3f t, V3f angles, V3f s) {
    // Each in-place step multiplies on the right, so the result is T * Rx * Ry * Rz * S.
    M4 m = M4::createTranslate(t.x, t.y, t.z);
    m.rotateX(angles.x);
    m.rotateY(angles.y);
    m.rotateZ(angles.z);
    m.scale(s);
    return m;
}

TEST(MatrixInverse, TrsRoundTrip) {
    // Fixed seeds make the random cases the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> offset(-10, 10), angle(-kPi, kPi), factor(0.5f, 2);
    // Scale factors of 0.5 to 2 keep the determinant away from zero, so no singular message may be
    // logged.
    LogCapture log;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const V3f t(offset(rng), offset(rng), offset(rng));
        const V3f a(angle(rng), angle(rng), angle(rng));
        const V3f s(factor(rng), factor(rng), factor(rng));
        const M4 m = trs(t, a, s);
        const M4 inv = m.inverted();
        expectNearMatrix(m * inv, M4::createIdentity(), 2e-5f);
        expectNearMatrix(inv * m, M4::createIdentity(), 2e-5f);

        // The inverse undoes each step in reverse order.
        M4 expected = M4::createScale(1 / s.x, 1 / s.y, 1 / s.z);
        expected.rotateZ(-a.z);
        expected.rotateY(-a.y);
        expected.rotateX(-a.x);
        expected.translate(-t);
        expectNearMatrix(inv, expected, 1e-4f);
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(MatrixInverse, GeneralProjectiveMatrices) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> element(-1, 1);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        M4 m;
        for (int k = 0; k < 16; ++k)
            m.m[k] = element(rng) + (k % 5 == 0 ? 4.0f : 0.0f);
        expectNearMatrix(m * m.inverted(), M4::createIdentity(), 1e-5f);
    }
    // A perspective matrix has element 15 = 0 and row 3 = (0, 0, -1, 0), but it still has to
    // invert.
    const M4 p = M4::createPerspective(1.0f, 1.5f, 0.5f, 20);
    expectNearMatrix(p * p.inverted(), M4::createIdentity(), 1e-5f);
}

TEST(MatrixInverse, SimpleInversesAreExact) {
    // Powers of two and translations invert with no rounding, so exact equality holds.
    EXPECT_EQ(M4::createScale(2, 4, 8).inverted().getScale(), V3f(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(M4::createTranslate(1, 2, 3).inverted().getTranslation(), V3f(-1, -2, -3));
    EXPECT_EQ(M4::createTranslate(1, 2, 3).inverted() * V3f(1, 2, 3), V3f(0, 0, 0));
}

// All six inverse entry points, three in place and three returning a copy, must give bit-identical
// results to invertedGeneral.
TEST(MatrixInverse, AllSixNamesRunTheGeneralInverse) {
    const M4 m = trs(V3f(1, -2, 3), V3f(0.1f, 0.2f, 0.3f), V3f(2, 1, 0.5f));
    const M4 reference = m.invertedGeneral();
    // If the reference equalled m, the comparisons below would prove nothing.
    ASSERT_NE(reference, m);

    void (M4::*inPlace[])() = {&M4::inverseGeneral, &M4::inverse, &M4::inverseOrthogonal};
    for (auto op : inPlace) {
        M4 copy = m;
        (copy.*op)();
        EXPECT_EQ(copy, reference);
    }
    M4 (M4::*copies[])() const = {&M4::invertedGeneral, &M4::inverted, &M4::invertedOrthogonal};
    for (auto op : copies) {
        EXPECT_EQ((m.*op)(), reference);
        // The copying forms must leave the receiver as built.
        EXPECT_EQ(m, trs(V3f(1, -2, 3), V3f(0.1f, 0.2f, 0.3f), V3f(2, 1, 0.5f)));
    }
}

// Each case must log the message exactly once and leave all 16 elements non-finite; the copying
// form logs a second time. A 1e-20 scale gives a determinant of 1e-60, which is zero in float, and
// the NaN case must also be caught by the singular check.
TEST(MatrixInverse, SingularMatrixLogsAndFillsWithNonFinite) {
    struct Case {
        const char* name;
        M4 matrix;
    };
    M4 zeroRow = counting();
    zeroRow.setRow(2, V4f(0, 0, 0, 0));
    M4 withNaN = M4::createIdentity();
    withNaN.m[6] = kNaN;
    const Case cases[] = {
        {"zero row", zeroRow},
        {"zero matrix", M4()},
        {"rank 2 (counting)", counting()},
        {"NaN element", withNaN},
        {"determinant underflows", M4::createScale(1e-20f, 1e-20f, 1e-20f)},
        {"flattened scale", M4::createScale(1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        M4 m = c.matrix;
        m.inverse();
        // The ASSERT ends the case before lines[0] is read if nothing was logged.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], kSingularLine);
        for (int i = 0; i < 16; ++i)
            EXPECT_FALSE(std::isfinite(m.m[i])) << "element " << i << " = " << m.m[i];

        const M4 copy = c.matrix.inverted();
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_FALSE(std::isfinite(copy.m[0]));
    }
}

} // namespace
