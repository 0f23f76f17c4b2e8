/*
 * Checks three 2D shape types against hand-worked numbers and against each other. Box keeps a size
 * and centre and computes its edges; its hitTest includes edges and its collides needs positive
 * overlap on both axes. AABB stores two corners at construction and also carries Box's size and
 * centre, so the two views can drift apart when those fields are written. OBB2D turns a box by a
 * angle in degrees, keeps four corners, two axes scaled by the inverse squared edge length and
 * their origins, and tests points and boxes against those. Randomised sections use fixed seeds and
 * compare OBB2D at zero degrees with Box, allowing for its open edges and inclusive touching.
 */
#include "engine/geometry/AABB.h"
#include "engine/geometry/Box.h"
#include "engine/geometry/OBB2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

using engine::AABB;
using engine::Box;
using engine::OBB2D;
using V2 = Vector2<float>;
using V3 = Vector3<float>;

// Used in rows that expect comparisons with NaN to fail and an infinite half size to hold any
// finite point.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Results that go through sinf/cosf: the last ulp may differ between C libraries.
constexpr float kTrig = 1e-4f;

// Compares each component separately, for results that pass through sin and cos.
void expectNear(const V2& actual, const V2& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The point at local coordinates (u, v) of a box turned by `radians` about `center`.
V2 fromLocal(const V2& center, float radians, float u, float v) {
    // Turns (u, v) counter-clockwise for positive radians, then adds the centre. At pi/2, (1, 0)
    // becomes about (cx, cy + 1).
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return V2(center.x + u * c - v * s, center.y + u * s + v * c);
}

// ---------------------------------------------------------------- Box

TEST(Box, EdgesAndSizesAreComputedFromSizeAndCentre) {
    struct Case {
        const char* name;
        Box box;
        float left, right, top, bottom, width, height;
    };
    // Edges are the centre plus or minus half the size: (4, 2) at (1, 1) gives left -1, right 3,
    // top 2, bottom 0. With size (-2, -6) at (0, 1), left = 0 + 1 = 1, right -1, top = 1 - 3 = -2
    // and bottom 4. Width and height still come out as 2 and 6.
    const Case cases[] = {
        {"default is all zero", Box(), 0, 0, 0, 0, 0, 0},
        {"(4, 2) at (1, 1)", Box(V2(4, 2), V2(1, 1)), -1, 3, 2, 0, 4, 2},
        {"off-centre fractions", Box(V2(3, 0.5f), V2(-1.5f, 0.25f)), -3, 0, 0.5f, 0, 3, 0.5f},
        {"negative size swaps edges, width stays positive", Box(V2(-2, -6), V2(0, 1)), 1, -1, -2, 4,
         2, 6},
        {"vector3 centre drops z", Box(V2(4, 2), V3(1, 1, 9)), -1, 3, 2, 0, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.left(), c.left);
        EXPECT_EQ(c.box.right(), c.right);
        EXPECT_EQ(c.box.top(), c.top);
        EXPECT_EQ(c.box.bottom(), c.bottom);
        EXPECT_EQ(c.box.width(), c.width);
        EXPECT_EQ(c.box.height(), c.height);
        EXPECT_EQ(c.box.getTopRight(), V2(c.right, c.top));
        EXPECT_EQ(c.box.getBottomLeft(), V2(c.left, c.bottom));
    }
}

TEST(Box, WritingSizeOrCentreMovesTheEdges) {
    // Setting size.x to 8 moves the left edge to -4. After the centre moves to (10, -10), the
    // right edge is 14 and the top edge -9, so (14, -9) is exactly the top-right corner and still
    // hits.
    Box box(V2(2, 2), V2(0, 0));
    box.size.x = 8;
    EXPECT_EQ(box.width(), 8);
    EXPECT_EQ(box.left(), -4);
    box.center = V2(10, -10);
    EXPECT_EQ(box.getBottomLeft(), V2(6, -11));
    EXPECT_TRUE(box.hitTest(V2(14, -9)));
    EXPECT_FALSE(box.hitTest(V2(0, 0)));
}

TEST(Box, HitTestIncludesEdgesAndRejectsNaN) {
    // square spans -1..1 on both axes. flipped has left 1 and right -1, so no x lies between them.
    // speck has zero size and holds only its own centre. justOut is the next float above 1.
    const Box square(V2(2, 2), V2(0, 0));
    const Box flipped(V2(-2, 2), V2(0, 0));
    const Box speck(V2(0, 0), V2(3, 4));
    const float justOut = std::nextafter(1.0f, 2.0f);
    struct Case {
        const char* name;
        Box box;
        V2 point;
        bool hit;
    };
    // The infinite box has half size infinity at the origin, so its edges are -inf and +inf and
    // ±1e30 falls between them.
    const Case cases[] = {
        {"top-right corner", square, V2(1, 1), true},
        {"bottom-left corner", square, V2(-1, -1), true},
        {"left edge", square, V2(-1, 0.5f), true},
        {"centre", square, V2(0, 0), true},
        {"one ulp right of the edge", square, V2(justOut, 0), false},
        {"one ulp above the edge", square, V2(0, justOut), false},
        {"below", square, V2(0, -1.5f), false},
        {"negative width: centre", flipped, V2(0, 0), false},
        {"negative width: old edge", flipped, V2(1, 0), false},
        {"zero size: its own centre", speck, V2(3, 4), true},
        {"zero size: next to it", speck, V2(3, 4.25f), false},
        {"NaN x", square, V2(kNaN, 0), false},
        {"NaN y", square, V2(0, kNaN), false},
        {"NaN size", Box(V2(kNaN, 2), V2(0, 0)), V2(0, 0), false},
        {"NaN centre", Box(V2(2, 2), V2(0, kNaN)), V2(0, 0), false},
        {"infinite box holds finite points", Box(V2(kInf, kInf), V2(0, 0)), V2(1e30f, -1e30f),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.hitTest(c.point), c.hit);
    }
}

TEST(Box, CollidesOnlyOnPositiveOverlapOfBothAxes) {
    const Box square(V2(2, 2), V2(0, 0));
    struct Case {
        const char* name;
        Box a, b;
        bool collide;
    };
    // The overlap is min(right) - max(left) on each axis and must be above zero on both.
    // "Overlapping by half" gives 1 - 0.5 = 0.5, while touching along an edge gives 1 - 1 = 0 and
    // no collision. A zero-width sliver has zero overlap in x even when it lies inside.
    const Case cases[] = {
        {"same box", square, square, true},
        {"overlapping by half", square, Box(V2(2, 2), V2(1.5f, 0)), true},
        {"contained", square, Box(V2(0.5f, 0.5f), V2(0.25f, -0.25f)), true},
        {"touching along an edge", square, Box(V2(2, 2), V2(2, 0)), false},
        {"touching at a corner", square, Box(V2(2, 2), V2(2, 2)), false},
        {"overlap in x, touching in y", square, Box(V2(2, 2), V2(0.5f, -2)), false},
        {"apart", square, Box(V2(2, 2), V2(0, 2.5f)), false},
        {"zero-width sliver inside", square, Box(V2(0, 1), V2(0, 0)), false},
        {"negative width", square, Box(V2(-2, 2), V2(0, 0)), false},
        {"negative width with itself", Box(V2(-2, 2), V2(0, 0)), Box(V2(-2, 2), V2(0, 0)), false},
        {"NaN size x", square, Box(V2(kNaN, 2), V2(0, 0)), false},
        {"NaN size y", square, Box(V2(2, kNaN), V2(0, 0)), false},
        {"NaN centre x", square, Box(V2(2, 2), V2(kNaN, 0)), false},
        {"NaN centre y", square, Box(V2(2, 2), V2(0, kNaN)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.collides(c.b), c.collide);
        // Swapping the operands must give the same answer for every row.
        EXPECT_EQ(c.b.collides(c.a), c.collide);
    }
}

// ---------------------------------------------------------------- AABB

TEST(AABB, ConstructorStoresCornersThatTheEdgeAccessorsRead) {
    // bl and tr are the centre minus and plus half the size: (1, 1) ∓ (2, 1) gives (-1, 0) and (3,
    // 2). Edge accessors read these stored corners, while size() and center() give back the
    // constructor's values.
    const AABB box(V2(4, 2), V2(1, 1));
    EXPECT_EQ(box.bl(), V2(-1, 0));
    EXPECT_EQ(box.tr(), V2(3, 2));
    EXPECT_EQ(box.left(), -1);
    EXPECT_EQ(box.right(), 3);
    EXPECT_EQ(box.top(), 2);
    EXPECT_EQ(box.bottom(), 0);
    EXPECT_EQ(box.width(), 4);
    EXPECT_EQ(box.height(), 2);
    EXPECT_EQ(box.size(), V2(4, 2));
    EXPECT_EQ(box.center(), V2(1, 1));

    const AABB empty;
    EXPECT_EQ(empty.size(), V2(0, 0));
    EXPECT_EQ(empty.center(), V2(0, 0));
    EXPECT_EQ(empty.bl(), V2(0, 0));
    EXPECT_EQ(empty.tr(), V2(0, 0));
}

TEST(AABB, WidthAndHeightAreTheSizeEvenWhenNegative) {
    // Here width and height return the signed size. The stored corners give left 1 and right -1,
    // so left is greater than right.
    const AABB box(V2(-2, 3), V2(0, 0));
    EXPECT_EQ(box.width(), -2);
    EXPECT_EQ(box.height(), 3);
    EXPECT_GT(box.left(), box.right());
    // The Box view measures the edges instead.
    EXPECT_EQ(static_cast<const Box&>(box).width(), 2);
}

TEST(AABB, CollidesWithBoxesAndAABBsOnPositiveOverlap) {
    const AABB square(V2(2, 2), V2(0, 0));
    struct Case {
        const char* name;
        V2 size, center;
        bool collide;
    };
    // Every row is checked against a Box argument, an AABB argument and the swapped order, under
    // the same positive-overlap rule Box uses.
    const Case cases[] = {
        {"overlapping", V2(2, 2), V2(1.5f, 0), true},
        {"touching along an edge", V2(2, 2), V2(2, 0), false},
        {"touching at a corner", V2(2, 2), V2(-2, -2), false},
        {"apart", V2(1, 1), V2(0, 3), false},
        {"NaN centre", V2(2, 2), V2(kNaN, 0), false},
        {"negative size", V2(2, -2), V2(0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(square.collides(Box(c.size, c.center)), c.collide);
        EXPECT_EQ(square.collides(AABB(c.size, c.center)), c.collide);
        EXPECT_EQ(AABB(c.size, c.center).collides(square), c.collide);
    }
    // The corner (1, 1) of the square hits, so point tests include edges as Box's do.
    EXPECT_TRUE(square.hitTest(V2(1, 1)));
}

// Changing size or centre through the Box base leaves the stored corners.
TEST(AABB, CornersStayAsBuiltWhenSizeOrCentreChange) {
    // Writing through the Box base changes size and centre but not the stored corners. Left, right
    // and bl still describe the 2x2 box at the origin, while width and center report the new
    // values.
    AABB moved(V2(2, 2), V2(0, 0));
    static_cast<Box&>(moved).center = V2(10, 0);
    static_cast<Box&>(moved).size = V2(4, 2);

    EXPECT_EQ(moved.left(), -1);
    EXPECT_EQ(moved.right(), 1);
    EXPECT_EQ(moved.bl(), V2(-1, -1));
    EXPECT_EQ(moved.width(), 4);
    EXPECT_EQ(moved.center(), V2(10, 0));

    // hitTest and the corner getters are Box's: new size and centre.
    EXPECT_TRUE(moved.hitTest(V2(11.5f, 0)));
    EXPECT_FALSE(moved.hitTest(V2(0, 0)));
    // Box's corner getter computes from the new fields: (10, 0) plus (2, 1) gives (12, 1).
    EXPECT_EQ(moved.getTopRight(), V2(12, 1));

    // collides reads the old corners of this box ...
    const Box nearOrigin(V2(2, 2), V2(1.5f, 0));
    // nearOrigin spans 0.5..2.5 and overlaps the stored corners -1..1. nearNewCentre spans 9..11,
    // which lies inside the computed edges 8..12 but clear of the stored corners.
    const Box nearNewCentre(V2(2, 2), V2(10, 0));
    EXPECT_TRUE(moved.collides(nearOrigin));
    EXPECT_FALSE(moved.collides(nearNewCentre));

    // ... and of an AABB argument, but the computed edges of a Box argument.
    const AABB fresh(V2(2, 2), V2(10, 0));
    // fresh's stored corners span 9..11 against moved's stored -1..1, so neither order collides.
    // Viewed as a Box, moved's computed edges 8..12 do overlap fresh.
    EXPECT_FALSE(moved.collides(fresh));
    EXPECT_FALSE(fresh.collides(moved));
    EXPECT_TRUE(fresh.collides(static_cast<const Box&>(moved)));
}

// ---------------------------------------------------------------- OBB2D

TEST(OBB2D, AtZeroDegreesCornersAxesAndOriginsAreExact) {
    // Corners run counter-clockwise from bottom-left: (-1, 0), (3, 0), (3, 2), (-1, 2). Each
    // origin is corner 0 projected on that axis: (-1, 0)·(0.25, 0) = -0.25 and (-1, 0)·(0, 0.5) =
    // 0.
    const OBB2D box(V2(4, 2), V2(1, 1), 0);
    EXPECT_EQ(box.angle(), 0);
    EXPECT_EQ(box.center(), V2(1, 1));
    EXPECT_EQ(box.size(), V2(4, 2));
    EXPECT_EQ(box.corner()[0], V2(-1, 0));
    EXPECT_EQ(box.corner()[1], V2(3, 0));
    EXPECT_EQ(box.corner()[2], V2(3, 2));
    EXPECT_EQ(box.corner()[3], V2(-1, 2));
    // Edges divided by their squared length: (4, 0) / 16 and (0, 2) / 4.
    EXPECT_EQ(box.axis()[0], V2(0.25f, 0));
    EXPECT_EQ(box.axis()[1], V2(0, 0.5f));
    EXPECT_EQ(box.origin()[0], -0.25f);
    EXPECT_EQ(box.origin()[1], 0);
}

TEST(OBB2D, DegreesAreKeptInRadiansWithTheEngineFactor) {
    // 0.017453294 is one float ulp above pi / 180.
    EXPECT_EQ(OBB2D(V2(1, 1), V2(0, 0), 90).angle(), 90 * 0.017453294f);
    EXPECT_EQ(OBB2D(V2(1, 1), V2(0, 0), -30).angle(), -30 * 0.017453294f);
    EXPECT_NEAR(OBB2D(V2(1, 1), V2(0, 0), 180).angle(), 3.14159265f, 1e-5f);
}

TEST(OBB2D, CornersTurnCounterClockwise) {
    const OBB2D box(V2(4, 2), V2(10, 20), 90);
    // Bottom-left (-2, -1) turns to (1, -2), and so on around the box.
    expectNear(box.corner()[0], V2(11, 18), kTrig);
    // Index 1 is still the box's own bottom-right. Its offset (2, -1) turns to (1, 2), giving (11,
    // 22).
    expectNear(box.corner()[1], V2(11, 22), kTrig);
    expectNear(box.corner()[2], V2(9, 22), kTrig);
    expectNear(box.corner()[3], V2(9, 18), kTrig);
}

TEST(OBB2D, Vector3CentreDropsZ) {
    // The Vector3 constructor ignores z, so corners and centre match the 2D box exactly, not just
    // closely.
    const OBB2D flat(V2(3, 1), V2(2, -1), 30);
    const OBB2D raised(V2(3, 1), V3(2, -1, 5), 30);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raised.corner()[i], flat.corner()[i]);
    EXPECT_EQ(raised.center(), flat.center());
}

// Each axis is scaled so that the box spans exactly one unit along it. The
// tolerance allows for rounding of the corners, far below the error of an axis
// scaled by the length instead of the squared length.
TEST(OBB2D, ProjectionOnEachAxisRunsFromOriginToOriginPlusOne) {
    constexpr float kTolerance = 1e-3f;
    struct Case {
        V2 size, center;
        float degrees;
    };
    const Case cases[] = {
        {V2(4, 0.5f), V2(0, 0), 0},    {V2(4, 0.5f), V2(1, -2), 37}, {V2(3, 7), V2(-3, 2), 135},
        {V2(0.1f, 20), V2(5, 5), -60}, {V2(1, 1), V2(0.5f, 0), 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " at " << c.degrees);
        const OBB2D box(c.size, c.center, c.degrees);
        const auto& p = box.corner();
        // Corner 0 lands exactly on the origin because the origin is its projection. The neighbour
        // along axis k (corner 1 for axis 0, corner 3 for axis 1) and the opposite corner 2 land
        // one unit further on. The neighbour across stays at the origin.
        for (int k = 0; k < 2; ++k) {
            const V2& axis = box.axis()[k];
            const float origin = box.origin()[k];
            EXPECT_EQ(V2::dot(p[0], axis), origin);
            const V2& along = k == 0 ? p[1] : p[3];
            const V2& across = k == 0 ? p[3] : p[1];
            EXPECT_NEAR(V2::dot(along, axis), origin + 1, kTolerance);
            EXPECT_NEAR(V2::dot(p[2], axis), origin + 1, kTolerance);
            EXPECT_NEAR(V2::dot(across, axis), origin, kTolerance);
        }
    }
}

TEST(OBB2D, HitTestExcludesEdges) {
    struct Case {
        const char* name;
        OBB2D box;
        V2 point;
        bool hit;
    };
    const OBB2D square(V2(2, 2), V2(0, 0), 0);
    // The diamond's tips are √2 ≈ 1.414 from its centre, so 1.2 lies inside and 1.45 beyond. (0.8,
    // 0.8) lies about 1.13 along the diagonal, past the edge at 1, though inside the ±1.414
    // bounds.
    const OBB2D diamond(V2(2, 2), V3(0, 0, 5), 45);
    const OBB2D tilted(V2(4, 2), V2(0, 0), 30);
    // For the 4x2 box turned 30°, (1.7, 1.0) has local coordinates about (1.97, 0.02), inside half
    // sizes 2 and 1. The mirrored point (1.7, -1.0) has local v about -1.72, which is outside.
    const Case cases[] = {
        {"right edge", square, V2(1, 0), false},
        {"just inside the right edge", square, V2(0.999f, 0), true},
        {"top edge", square, V2(0, 1), false},
        {"just inside the bottom edge", square, V2(0, -0.999f), true},
        {"corner", square, V2(1, 1), false},
        {"diamond: towards its right tip", diamond, V2(1.2f, 0), true},
        {"diamond: past its right tip", diamond, V2(1.45f, 0), false},
        {"diamond: inside its bounds, outside the box", diamond, V2(0.8f, 0.8f), false},
        {"tilted up along its long side", tilted, V2(1.7f, 1.0f), true},
        {"mirrored below, outside", tilted, V2(1.7f, -1.0f), false},
        {"negative width: centre", OBB2D(V2(-2, 2), V2(0, 0), 0), V2(0, 0), false},
        {"negative height: centre", OBB2D(V2(2, -2), V2(0, 0), 10), V2(0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.hitTest(c.point), c.hit);
    }
}

TEST(OBB2D, HitTestFollowsTheRotationAtAnyAngle) {
    // The fixed seed repeats the same 2000 boxes on every run. Angles up to ±720 cover several
    // whole turns.
    std::mt19937 rng(112);
    std::uniform_real_distribution<float> degrees(-720, 720);
    std::uniform_real_distribution<float> extent(0.5f, 8);
    std::uniform_real_distribution<float> place(-50, 50);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int n = 0; n < 2000; ++n) {
        const V2 size(extent(rng), extent(rng));
        const V2 center(place(rng), place(rng));
        const OBB2D box(size, center, degrees(rng));
        SCOPED_TRACE(n);
        // Well inside: |u|, |v| below 0.45 of the size.
        const float u = unit(rng) * 0.45f * size.x;
        const float v = unit(rng) * 0.45f * size.y;
        EXPECT_TRUE(box.hitTest(fromLocal(center, box.angle(), u, v)));
        // Outside across one pair of edges: beyond 0.55 of the size.
        const float out = std::copysign(0.55f + 0.4f * std::fabs(unit(rng)), unit(rng));
        EXPECT_FALSE(box.hitTest(fromLocal(center, box.angle(), out * size.x, v)));
        EXPECT_FALSE(box.hitTest(fromLocal(center, box.angle(), u, out * size.y)));
    }
}

TEST(OBB2D, CollidesWhenNoAxisOfEitherBoxSeparatesThem) {
    const OBB2D square(V2(2, 2), V2(0, 0), 0);
    const OBB2D diamond(V2(2, 2), V2(0, 0), 45);
    struct Case {
        const char* name;
        OBB2D a, b;
        bool collide;
    };
    // Unlike Box, touching along an edge or at a corner counts as a collision. The diamond's right
    // tip at about 1.414 reaches past the square's left edge at 2.3 - 1 = 1.3.
    const Case cases[] = {
        {"same box", square, square, true},
        {"touching along an edge", square, OBB2D(V2(2, 2), V2(2, 0), 0), true},
        {"touching at a corner", square, OBB2D(V2(2, 2), V2(-2, 2), 0), true},
        {"overlapping", square, OBB2D(V2(2, 2), V2(1.5f, 0), 0), true},
        {"just apart", square, OBB2D(V2(2, 2), V2(2.01f, 0), 0), false},
        {"diamond poking into a square", diamond, OBB2D(V2(2, 2), V2(2.3f, 0), 0), true},
        // The bounding boxes overlap and the square's own axes do not separate:
        // only the diamond's diagonal axes do.
        {"square beyond the diamond's edge", diamond, OBB2D(V2(2, 2), V2(1.9f, 1.9f), 0), false},
        {"crossed thin bars", OBB2D(V2(6, 0.5f), V2(0, 0), 45), OBB2D(V2(6, 0.5f), V2(0, 0), -45),
         true},
        {"parallel thin bars apart", OBB2D(V2(6, 0.5f), V2(0, 0), 30),
         OBB2D(V2(6, 0.5f), fromLocal(V2(0, 0), 30 * 0.017453294f, 0, 0.6f), 30), false},
        {"negative width acts as its mirror", OBB2D(V2(-2, 2), V2(0, 0), 0),
         OBB2D(V2(2, 2), V2(1.5f, 0), 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.collides(c.b), c.collide);
        EXPECT_EQ(c.b.collides(c.a), c.collide);
    }
}

TEST(OBB2D, SmallBoxCollidesInsideAndNotBeyondAnEdgeAtAnyAngle) {
    std::mt19937 rng(1112);
    std::uniform_real_distribution<float> degrees(-360, 360);
    std::uniform_real_distribution<float> extent(1, 8);
    std::uniform_real_distribution<float> place(-20, 20);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int n = 0; n < 2000; ++n) {
        const V2 size(extent(rng), extent(rng));
        const V2 center(place(rng), place(rng));
        const OBB2D box(size, center, degrees(rng));
        // The small box reaches at most sqrt(0.1² + 0.05²) ≈ 0.112 from its centre, in any
        // direction.
        const V2 smallSize(0.2f, 0.1f); // half diagonal below 0.12
        const float smallAngle = degrees(rng);
        SCOPED_TRACE(n);
        const V2 inside =
            fromLocal(center, box.angle(), unit(rng) * 0.5f * size.x, unit(rng) * 0.5f * size.y);
        EXPECT_TRUE(box.collides(OBB2D(smallSize, inside, smallAngle)));
        // The small box's centre lies at least 0.15 beyond the big box's edge, more than its 0.112
        // reach, so the big box's own axis separates them.
        const float gap = 0.15f + std::fabs(unit(rng));
        const V2 beyond = fromLocal(center, box.angle(), unit(rng) * 0.5f * size.x,
                                    std::copysign(0.5f * size.y + gap, unit(rng)));
        EXPECT_FALSE(box.collides(OBB2D(smallSize, beyond, smallAngle)));
    }
}

TEST(OBB2D, GetAABBEnclosesTheCorners) {
    const AABB flat = OBB2D(V2(4, 2), V2(1, 1), 0).getAABB();
    EXPECT_EQ(flat.size(), V2(4, 2));
    EXPECT_EQ(flat.center(), V2(1, 1));
    EXPECT_EQ(flat.bl(), V2(-1, 0));
    EXPECT_EQ(flat.tr(), V2(3, 2));

    // A 90° turn swaps the extents to (2, 4). The bottom-left is (3 - 1, -5 - 2) = (2, -7), within
    // sin/cos rounding.
    const AABB upright = OBB2D(V2(4, 2), V2(3, -5), 90).getAABB();
    expectNear(upright.size(), V2(2, 4), kTrig);
    expectNear(upright.center(), V2(3, -5), kTrig);
    expectNear(upright.bl(), V2(2, -7), kTrig);

    const AABB diamond = OBB2D(V2(2, 2), V3(0, 0, 5), 45).getAABB();
    // A 2x2 square turned 45° spans its diagonal, 2√2, on both axes.
    EXPECT_NEAR(diamond.width(), 2 * std::sqrt(2.0f), kTrig);
    EXPECT_NEAR(diamond.height(), 2 * std::sqrt(2.0f), kTrig);

    // A negative size still gives a positive AABB.
    const AABB mirrored = OBB2D(V2(-4, 2), V2(0, 0), 0).getAABB();
    EXPECT_EQ(mirrored.size(), V2(4, 2));
}

TEST(OBB2D, NaNGivesFalseForEveryTest) {
    const OBB2D big(V2(100, 100), V2(0, 0), 0);
    struct Case {
        const char* name;
        V2 size, center;
        float degrees;
    };
    const Case cases[] = {
        {"NaN width", V2(kNaN, 2), V2(0, 0), 0},    {"NaN height", V2(2, kNaN), V2(0, 0), 0},
        {"NaN centre x", V2(2, 2), V2(kNaN, 0), 0}, {"NaN centre y", V2(2, 2), V2(0, kNaN), 30},
        {"NaN angle", V2(2, 2), V2(0, 0), kNaN},    {"infinite angle", V2(2, 2), V2(0, 0), kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OBB2D box(c.size, c.center, c.degrees);
        EXPECT_FALSE(box.hitTest(V2(0, 0)));
        EXPECT_FALSE(box.hitTest(V2(0.5f, 0.5f)));
        EXPECT_FALSE(box.collides(big));
        EXPECT_FALSE(big.collides(box));
        // A NaN box fails even against itself, and so does the AABB it yields.
        EXPECT_FALSE(box.collides(box));
        const AABB bounds = box.getAABB();
        EXPECT_FALSE(bounds.hitTest(V2(0, 0)));
        EXPECT_FALSE(bounds.collides(big.getAABB()));
    }
    EXPECT_FALSE(big.hitTest(V2(kNaN, 0)));
    EXPECT_FALSE(big.hitTest(V2(0, kNaN)));
}

TEST(OBB2D, ZeroSizeGivesFalseForEveryTest) {
    const OBB2D big(V2(100, 100), V2(0, 0), 0);
    struct Case {
        const char* name;
        V2 size;
        float degrees;
        V2 boundsSize;
    };
    // A segment of length 2 turned 30° spans (2cos30°, 2sin30°) = (√3, 1). That is the expected
    // bounds size, while the OBB itself hits nothing.
    const Case cases[] = {
        {"zero width", V2(0, 2), 0, V2(0, 2)},
        {"zero height", V2(2, 0), 30, V2(std::sqrt(3.0f), 1)},
        {"zero size", V2(0, 0), 0, V2(0, 0)},
        {"zero size, turned", V2(0, 0), 45, V2(0, 0)},
    };
    const V2 center(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OBB2D box(c.size, center, c.degrees);
        EXPECT_FALSE(box.hitTest(center));
        EXPECT_FALSE(box.hitTest(V2(1.5f, 1)));
        EXPECT_FALSE(box.collides(big));
        EXPECT_FALSE(big.collides(box));
        EXPECT_FALSE(box.collides(box));
        const AABB bounds = box.getAABB();
        expectNear(bounds.center(), center, kTrig);
        expectNear(bounds.size(), c.boundsSize, kTrig);
    }
    // An edge so short that its squared length is 0 in float.
    const OBB2D sliver(V2(1e-30f, 2), V2(0, 0), 0);
    EXPECT_FALSE(sliver.collides(big));
    EXPECT_FALSE(big.collides(sliver));
}

// ---------------------------------------------------------------- OBB2D against Box

// On a grid of eighths every edge, difference and half size is exact, so
// "on an edge" is decided exactly, in integers.
TEST(OBB2DAgainstBox, AtZeroDegreesHitTestsAgreeExceptOnEdges) {
    std::mt19937 rng(1521);
    std::uniform_int_distribution<int> centre(-40, 40);
    // Half sizes are counted in eighths: the size is hx / 4, so half of it is hx / 8, matching the
    // centre cx / 8. A negative hx puts left above right, so the integer closed and open tests
    // both fail, as Box does.
    std::uniform_int_distribution<int> half(-4, 24); // includes zero and negative sizes
    int onEdge = 0;
    int inside = 0;
    for (int n = 0; n < 20000; ++n) {
        const int cx = centre(rng), cy = centre(rng), hx = half(rng), hy = half(rng);
        std::uniform_int_distribution<int> offX(-std::abs(hx) - 2, std::abs(hx) + 2);
        std::uniform_int_distribution<int> offY(-std::abs(hy) - 2, std::abs(hy) + 2);
        const int px = cx + offX(rng), py = cy + offY(rng);
        // The closed test counts edge points as hits, the open test does not. They differ exactly
        // on an edge, where Box must hit and the OBB must miss.
        const bool closed = cx - hx <= px && px <= cx + hx && cy - hy <= py && py <= cy + hy;
        const bool open = cx - hx < px && px < cx + hx && cy - hy < py && py < cy + hy;

        const V2 size(hx / 4.0f, hy / 4.0f), center(cx / 8.0f, cy / 8.0f);
        const V2 point(px / 8.0f, py / 8.0f);
        const bool boxHit = Box(size, center).hitTest(point);
        const bool obbHit = OBB2D(size, center, 0).hitTest(point);
        SCOPED_TRACE(testing::Message()
                     << "size " << size.x << "," << size.y << " centre " << center.x << ","
                     << center.y << " point " << point.x << "," << point.y);
        EXPECT_EQ(boxHit, closed);
        if (closed == open) {
            EXPECT_EQ(obbHit, boxHit);
        } else {
            EXPECT_FALSE(obbHit);
            ++onEdge;
        }
        inside += open;
    }
    // The thresholds make sure the run produced plenty of edge points and inside points.
    EXPECT_GT(onEdge, 1000);
    EXPECT_GT(inside, 1000);
}

// Power-of-two sizes keep the scaled axes exact too, so touching boxes are
// found exactly: the OBB counts them, the Box does not.
TEST(OBB2DAgainstBox, AtZeroDegreesCollisionsAgreeExceptWhenTouching) {
    std::mt19937 rng(1659);
    std::uniform_int_distribution<int> centre(-40, 40);
    std::uniform_int_distribution<int> power(0, 5); // half sizes 1/8 to 4
    int touching = 0;
    int overlapping = 0;
    for (int n = 0; n < 20000; ++n) {
        const int ax = centre(rng), ay = centre(rng);
        // Half sizes are powers of two from 1 to 32 eighths, so the scaled axes of the OBBs are
        // exact in float.
        const int ahx = 1 << power(rng), ahy = 1 << power(rng);
        const int bhx = 1 << power(rng), bhy = 1 << power(rng);
        std::uniform_int_distribution<int> offX(-(ahx + bhx) - 2, ahx + bhx + 2);
        std::uniform_int_distribution<int> offY(-(ahy + bhy) - 2, ahy + bhy + 2);
        const int bx = ax + offX(rng), by = ay + offY(rng);
        // Worked example: a at 0 with half size 2 and b at 4 with half size 2 give min(2, 6) -
        // max(-2, 2) = 0. That is touching: closed but not strict.
        const int overlapX = std::min(ax + ahx, bx + bhx) - std::max(ax - ahx, bx - bhx);
        const int overlapY = std::min(ay + ahy, by + bhy) - std::max(ay - ahy, by - bhy);
        const bool strict = overlapX > 0 && overlapY > 0;
        const bool closed = overlapX >= 0 && overlapY >= 0;

        const V2 aSize(ahx / 4.0f, ahy / 4.0f), aCenter(ax / 8.0f, ay / 8.0f);
        const V2 bSize(bhx / 4.0f, bhy / 4.0f), bCenter(bx / 8.0f, by / 8.0f);
        const bool boxes = Box(aSize, aCenter).collides(Box(bSize, bCenter));
        const bool obbs = OBB2D(aSize, aCenter, 0).collides(OBB2D(bSize, bCenter, 0));
        SCOPED_TRACE(testing::Message() << "a " << aSize.x << "," << aSize.y << " at " << aCenter.x
                                        << "," << aCenter.y << "; b " << bSize.x << "," << bSize.y
                                        << " at " << bCenter.x << "," << bCenter.y);
        EXPECT_EQ(boxes, strict);
        if (strict == closed) {
            EXPECT_EQ(obbs, boxes);
        } else {
            // A pair that touches without positive overlap is counted by the OBB and rejected by
            // Box.
            EXPECT_TRUE(obbs);
            ++touching;
        }
        overlapping += strict;
    }
    EXPECT_GT(touching, 1000);
    EXPECT_GT(overlapping, 1000);
}

// Arbitrary floats: rounding may go either way right at an edge, so only
// cases clear of every edge are compared.
TEST(OBB2DAgainstBox, AtZeroDegreesArbitraryBoxesAgreeAwayFromEdges) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> extent(0.01f, 10);
    std::uniform_real_distribution<float> place(-10, 10);
    constexpr float kClear = 1e-3f;
    int compared = 0;
    for (int n = 0; n < 20000; ++n) {
        const Box a(V2(extent(rng), extent(rng)), V2(place(rng), place(rng)));
        const Box b(V2(extent(rng), extent(rng)), V2(place(rng), place(rng)));
        const V2 point(place(rng), place(rng));
        const OBB2D obbA(a.size, a.center, 0);
        const OBB2D obbB(b.size, b.center, 0);
        SCOPED_TRACE(n);

        // Distance to each edge line. A point within 1e-3 of any of them is skipped, since
        // rounding could go either way.
        const float edgeDistance =
            std::min({std::fabs(point.x - a.left()), std::fabs(point.x - a.right()),
                      std::fabs(point.y - a.bottom()), std::fabs(point.y - a.top())});
        if (edgeDistance > kClear) {
            EXPECT_EQ(obbA.hitTest(point), a.hitTest(point));
        }
        const float overlapX = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
        const float overlapY = std::min(a.top(), b.top()) - std::max(a.bottom(), b.bottom());
        // Collisions are compared only when both overlaps are clear of zero; at least 19000 of
        // 20000 pairs must qualify.
        if (std::fabs(overlapX) > kClear && std::fabs(overlapY) > kClear) {
            EXPECT_EQ(obbA.collides(obbB), a.collides(b));
            ++compared;
        }
    }
    EXPECT_GT(compared, 19000);
}

} // namespace
