// Actor transforms: the local matrix (translation, rotations about x, y, z,
// scale), the world chain up to the root and the inverse mappings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/DebugLog.h"
#include "engine/RootActor.h"

namespace {

using engine::ActorBase;
using M4 = Matrix4<float>;
using V3 = Vector3<float>;

// Absorbs float rounding from the degree-to-radian rotations, where for example cos of 90 degrees
// is not exactly zero.
constexpr float kTolerance = 1e-5f;

void expectNear(const V3& actual, const V3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Compares all 16 elements, naming the failing element in the message.
void expectNearIdentity(const M4& m, const std::string& what) {
    const M4 identity = M4::createIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], identity.m[i], kTolerance) << what << " element " << i;
}

// Points mapped by hand: a point is scaled first, then rotated about z, then
// y, then x, then translated.
TEST(ActorTransform, LocalMatrixMapsPointsInTheDocumentedOrder) {
    struct Case {
        const char* name;
        V3 location, rotationDegrees, scale, point, expected;
    };
    // Trace of the first case: (1,0,0) scaled by 2 gives (2,0,0), turned 90 degrees about z gives
    // (0,2,0), moved by (1,2,3) gives (1,4,3). For "y before x": y gives (0,0,-1), then x gives
    // (0,1,0).
    const Case cases[] = {
        {"move, turn z, scale", {1, 2, 3}, {0, 0, 90}, {2, 2, 2}, {1, 0, 0}, {1, 4, 3}},
        {"z before x", {0, 0, 0}, {90, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
        {"y alone", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
        {"x alone", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        {"y before x", {0, 0, 0}, {90, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"scale before move", {10, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {12, 3, 4}},
        {"scale before turn", {0, 0, 0}, {0, 0, 90}, {2, 1, 1}, {1, 0, 0}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        ActorBase a;
        a.location = c.location;
        // Takes degrees; the rotation field itself holds radians.
        a.setRotationDegrees(c.rotationDegrees);
        a.scale = c.scale;
        expectNear(a.getLocalToOwnerMx() * c.point, c.expected, c.name);
    }
}

// No rotation and unit scale leave the translation matrix exactly as it is.
TEST(ActorTransform, IdentityRotationAndScaleAreSkipped) {
    ActorBase a;
    a.location = V3(1.5f, -2.0f, 3.25f);
    // Compared exactly: with no rotation or scale there are no extra multiplications to round.
    EXPECT_EQ(a.getLocalToOwnerMx(), M4::createTranslate(1.5f, -2.0f, 3.25f));
    // A negative zero counts as no rotation as well.
    a.rotation = V3(0.0f, -0.0f, 0.0f);
    EXPECT_EQ(a.getLocalToOwnerMx(), M4::createTranslate(1.5f, -2.0f, 3.25f));
}

TEST(ActorTransform, OwnerToLocalInvertsLocalToOwner) {
    ActorBase a;
    a.location = V3(4, -3, 2);
    a.setRotationDegrees(V3(10, 20, 30));
    a.scale = V3(2, 0.5f, 3);
    expectNearIdentity(a.getLocalToOwnerMx() * a.getOwnerToLocalMx(), "product");
}

class ActorChainTest : public testing::Test {
protected:
    ActorChainTest() {
        root.location = V3(0, 0, 5);
        // Spawning applies a default record that resets location, rotation and scale, so the
        // transforms are assigned after the spawns.
        root.spawn(parent);
        parent->spawn(child);
        parent->location = V3(10, 0, 0);
        parent->setRotationDegrees(V3(0, 0, 90));
        parent->scale = V3(2, 2, 2);
        child->location = V3(1, 0, 0);
    }
    ~ActorChainTest() override { ActorBase::deleteOwnedTree(&root); }

    engine::RootActor root;
    ActorBase* parent = new ActorBase;
    ActorBase* child = new ActorBase;
};

TEST_F(ActorChainTest, WorldMatricesMultiplyTheOwnersOnTheLeftUpToTheRoot) {
    // child origin -> parent space (1, 0, 0) -> scaled (2, 0, 0) -> turned
    // (0, 2, 0) -> moved (10, 2, 0) -> root (10, 2, 5).
    expectNear(child->getLocalToWorldMx() * V3(0, 0, 0), V3(10, 2, 5), "child origin");
    expectNear(child->getWorldLocation(), V3(10, 2, 5), "world location");
    expectNear(parent->getWorldLocation(), V3(10, 0, 5), "parent");
    // The child's owner space is the parent's local space: (0,1,0) scaled gives (0,2,0), turned
    // gives (-2,0,0), moved gives (8,0,0), and the root adds z 5.
    expectNear(child->getOwnerToWorldMx() * V3(0, 1, 0), V3(8, 0, 5), "owner space");
}

TEST_F(ActorChainTest, WorldToLocalAndOwnerMapBack) {
    const V3 local(0.5f, -1, 2);
    const V3 world = child->getLocalToWorldMx() * local;
    expectNear(child->getLocationFromWorldToLocal(world), local, "to local");
    expectNear(child->getLocationFromWorldToOwner(world), child->getLocalToOwnerMx() * local,
               "to owner");
    expectNearIdentity(child->getWorldToLocalMx() * child->getLocalToWorldMx(), "world");
    expectNearIdentity(child->getWorldToOwnerMx() * child->getOwnerToWorldMx(), "owner");
}

TEST(ActorTransform, ActorWithoutOwnerHasTheIdentityAsOwnerToWorld) {
    ActorBase a;
    a.location = V3(1, 2, 3);
    // With no owner, owner and world coincide, so local-to-world equals local-to-owner.
    EXPECT_EQ(a.getOwnerToWorldMx(), M4::createIdentity());
    EXPECT_EQ(a.getWorldToOwnerMx(), M4::createIdentity());
    EXPECT_EQ(a.getWorldLocation(), V3(1, 2, 3));
    EXPECT_EQ(a.getLocalToWorldMx(), a.getLocalToOwnerMx());
}

// A zero x scale makes the local matrix singular; inverting it logs one line naming determinant 0
// and returns instead of failing, and the mapped point is not checked.
TEST(ActorTransform, ZeroScaleGivesASingularInverseWithoutFailing) {
    ActorBase a;
    a.scale = V3(0, 1, 1);
    std::vector<std::string> lines;
    dbg::ScopedSink sink([&](const std::string& line) { lines.push_back(line); });
    const V3 p = a.getLocationFromWorldToLocal(V3(1, 1, 1));
    (void)p;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("determinant 0"), std::string::npos) << lines[0];
}

} // namespace
