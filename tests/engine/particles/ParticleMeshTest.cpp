// The particle mesh without GL: which mesh a system asks for and when, the
// quad it writes per particle, how many particles it draws, and what happens
// without a mesh that can be filled.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "support/RecordingScriptCaller.h"

namespace {

using namespace particles_test;
using engine::ActorBase;

class ParticleMesh : public ParticleFixture {
protected:
    FakeParticleAssets assets;
};

// A mesh is requested once, during spawnSystem(). Its capacity is six vertices for each of the
// default 256 max particles, so 1536.
TEST_F(ParticleMesh, CreatedMakesATriangleMeshOfSixVerticesPerParticle) {
    ParticleSystem* system = spawnSystem();
    ASSERT_EQ(assets.requests.size(), 1u);
    const FakeParticleAssets::Request& r = assets.requests[0];
    EXPECT_FALSE(r.type.hasNormal());
    EXPECT_TRUE(r.type.hasColor());
    EXPECT_TRUE(r.type.hasTexCoords());
    EXPECT_EQ(r.type.getStride(), 36u);
    EXPECT_EQ(r.primitive, DynamicActorMesh::TriangleList);
    EXPECT_EQ(r.maxVertices, 256u * 6u);
    EXPECT_EQ(fakeMeshOf(*system), assets.made[0].get());
}

// Which max_particles the mesh is sized by when a script hook sets it.
struct HookCase {
    const char* name;
    const char* hook;
    uint32_t maxVertices;
};

void PrintTo(const HookCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleMeshHooks : public ParticleMesh, public testing::WithParamInterface<HookCase> {};

// A setMaxParticles(10) made in "created" sizes the mesh as 10 × 6 = 60. The same call made in
// "initialize" is undone by the defaults set after that hook, which leaves 256 × 6.
TEST_P(ParticleMeshHooks, MeshIsSizedAfterTheCreatedHook) {
    test::RecordingScriptCaller script;
    auto* system = new ParticleSystem;
    system->lua = script.makeTable("ps");
    const std::string hook = GetParam().hook;
    script.onCall = [system, hook](const std::string& member) {
        if (member == hook) system->setMaxParticles(10);
    };
    root.spawn(system);
    ASSERT_EQ(assets.requests.size(), 1u);
    EXPECT_EQ(assets.requests[0].maxVertices, GetParam().maxVertices);
}

const HookCase kHooks[] = {
    {"SetInCreatedSizesTheMesh", "created", 60},
    {"SetInInitializeIsOverwritten", "initialize", 256 * 6},
};

INSTANTIATE_TEST_SUITE_P(Hooks, ParticleMeshHooks, testing::ValuesIn(kHooks),
                         [](const testing::TestParamInfo<HookCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ParticleMesh, SpawningAgainHandsThePreviousMeshBack) {
    ParticleSystem* system = spawnSystem();
    // Spawning the same system again releases the first mesh and makes a second one. The system
    // then uses only the new mesh.
    root.spawn(system);
    ASSERT_EQ(assets.made.size(), 2u);
    EXPECT_EQ(assets.released, std::vector<const engine::ActorMesh*>{assets.made[0].get()});
    EXPECT_EQ(fakeMeshOf(*system), assets.made[1].get());
}

TEST_F(ParticleMesh, DeletingTheSystemHandsItsMeshBack) {
    ParticleSystem* system = spawnSystem();
    delete system;
    EXPECT_EQ(assets.released, std::vector<const engine::ActorMesh*>{assets.made[0].get()});
}

TEST_F(ParticleMesh, SettingMaxParticlesResetsTheMesh) {
    ParticleSystem* system = spawnSystem();
    // Changing the count resets the existing mesh in place rather than requesting a new one. The
    // reset keeps the particle vertex type and triangle list and resizes it to 7 × 6 = 42
    // vertices.
    system->setMaxParticles(7);
    FakeFillMesh* mesh = fakeMeshOf(*system);
    ASSERT_EQ(mesh->resets.size(), 1u);
    EXPECT_EQ(mesh->resets[0].type, ParticleSystem::particleVertexType());
    EXPECT_EQ(mesh->resets[0].primitive, DynamicActorMesh::TriangleList);
    EXPECT_EQ(mesh->resets[0].maxVertices, 42u);
}

// The six corners of a particle's quad: the template moved by the
// particle's scale, rotation and position, with its colour.
struct QuadCase {
    const char* name;
    float rotation;
    Vector2<float> corners[6];
};

void PrintTo(const QuadCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleQuad : public ParticleMesh, public testing::WithParamInterface<QuadCase> {};

TEST_P(ParticleQuad, CornersFollowScaleThenRotationThenPosition) {
    const QuadCase& c = GetParam();
    ParticleSystem* system = spawnSystem();
    system->shape = ParticleSystem::Cone;
    system->position_range = Vector2<float>(3.0f, 3.0f); // centre (3, 0)
    system->particle_size = Vector2<float>(2.0f, 4.0f);
    // A particle_size of 2 × 4 scaled by 0.5 gives half extents of 0.5 and 1 around the centre.
    system->addScaleRange(Vector2<float>(0.5f, 0.5f)); // a 1 x 2 quad
    system->initial_rotation_range = Vector2<float>(c.rotation, c.rotation);
    system->color = Color<float>(0.25f, 0.5f, 0.75f, 1.0f);
    system->tick(0.1f);

    FakeFillMesh* mesh = fakeMeshOf(*system);
    ASSERT_EQ(mesh->drawn.size(), 6u);
    // Two triangles, corners 0–1–2 and 3–4–5. Corners 3 and 4 repeat corners 0 and 2. The upper
    // edge of the quad takes v = 1.
    const float tex[6][2] = {{0, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        const DynamicMeshVertex& v = mesh->drawn[static_cast<size_t>(i)];
        EXPECT_NEAR(v.location.x, c.corners[i].x, 1e-6f);
        EXPECT_NEAR(v.location.y, c.corners[i].y, 1e-6f);
        EXPECT_EQ(v.location.z, 0.0f);
        EXPECT_EQ(v.tex_coords.x, tex[i][0]);
        EXPECT_EQ(v.tex_coords.y, tex[i][1]);
        EXPECT_EQ(v.color.r, 0.25f);
        EXPECT_EQ(v.color.g, 0.5f);
        EXPECT_EQ(v.color.b, 0.75f);
    }
}

// In QuarterTurn, corner 0's offset (−0.5, 1) turns into (−1, −0.5). Added to the centre (3, 0),
// that gives (2, −0.5).
const QuadCase kQuads[] = {
    {"Upright",
     0.0f,
     {{2.5f, 1.0f}, {2.5f, -1.0f}, {3.5f, -1.0f}, {2.5f, 1.0f}, {3.5f, -1.0f}, {3.5f, 1.0f}}},
    // A quarter turn counter-clockwise: (x, y) becomes (-y, x).
    {"QuarterTurn",
     90.0f,
     {{2.0f, -0.5f}, {4.0f, -0.5f}, {4.0f, 0.5f}, {2.0f, -0.5f}, {4.0f, 0.5f}, {2.0f, 0.5f}}},
};

INSTANTIATE_TEST_SUITE_P(Rotations, ParticleQuad, testing::ValuesIn(kQuads),
                         [](const testing::TestParamInfo<QuadCase>& info) {
                             return std::string(info.param.name);
                         });

// max_particles is 2 while three particles are alive, so only the two oldest are written. The
// centres match the default unit-wide quad, so corner 0 lies 0.5 left of each centre.
TEST_F(ParticleMesh, OnlyTheOldestMaxParticlesAreDrawnAndTheRestStillAge) {
    ParticleSystem* system = spawnSystem();
    system->setMaxParticles(2);
    system->shape = ParticleSystem::Cone;
    system->speed_range = Vector2<float>(1.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        system->tick(1.0f); // centres at x = 2, 1 and 0, oldest first

    FakeFillMesh* mesh = fakeMeshOf(*system);
    EXPECT_EQ(mesh->added.back(), 12u); // the newest is not even written
    ASSERT_EQ(mesh->drawn.size(), 12u);
    EXPECT_EQ(mesh->drawn[0].location.x, 1.5f); // corner 1 of the oldest
    EXPECT_EQ(mesh->drawn[6].location.x, 0.5f); // corner 1 of the next
    ASSERT_EQ(system->getNumParticles(), 3);
    // The newest particle, born in tick 3, is neither drawn nor aged in its birth tick. The next
    // tick ages it by 1 s and moves it by its speed of 1, as it does for a drawn particle.
    EXPECT_EQ(system->getParticle(2)->remaining, 100.0f);
    system->tick(1.0f);
    EXPECT_EQ(system->getParticle(2)->remaining, 99.0f);
    EXPECT_EQ(system->getParticle(2)->position.x, 1.0f);
}

TEST_F(ParticleMesh, ZeroMaxParticlesFlushesAnEmptyMeshEveryTick) {
    ParticleSystem* system = spawnSystem();
    // The mesh is reset to zero vertices. Every tick still flushes once with nothing pending,
    // while the particles go on being simulated.
    system->setMaxParticles(0);
    FakeFillMesh* mesh = fakeMeshOf(*system);
    EXPECT_EQ(mesh->resets.back().maxVertices, 0u);
    for (int i = 0; i < 3; ++i)
        system->tick(0.25f);
    EXPECT_EQ(mesh->flushes, 3);
    EXPECT_TRUE(mesh->drawn.empty());
    EXPECT_TRUE(mesh->pending.empty());
    EXPECT_EQ(system->getNumParticles(), 3);
}

TEST_F(ParticleMesh, EachTickRewritesTheMeshInOneFlush) {
    ParticleSystem* system = spawnSystem();
    FakeFillMesh* mesh = fakeMeshOf(*system);
    system->tick(0.25f);
    system->tick(0.25f);
    EXPECT_EQ(mesh->flushes, 2);
    // After the second tick, drawn holds 12 vertices, the two particles written by that tick
    // alone. Each tick replaces the mesh contents rather than adding to them.
    EXPECT_EQ(mesh->drawn.size(), 12u); // not 6 + 12
    EXPECT_TRUE(mesh->pending.empty());
}

// A mesh that is not a dynamic mesh, e.g. one a script set.
class PlainMesh : public engine::ActorMesh {};

TEST_F(ParticleMesh, AMeshThatCannotBeFilledDisablesDrawingOnly) {
    ParticleSystem* system = spawnSystem();
    // Replacing the mesh with one that is not a dynamic mesh stops all writes. The fake made at
    // spawn gets no reset and no flush. The count is still stored, and particles are still
    // emitted.
    system->setMesh(std::make_shared<PlainMesh>());
    system->setMaxParticles(12);
    system->tick(0.25f);
    system->updateMesh();
    EXPECT_EQ(system->getNumParticles(), 1);
    EXPECT_EQ(system->getMaxParticles(), 12u);
    EXPECT_TRUE(assets.made[0]->resets.empty());
    EXPECT_EQ(assets.made[0]->flushes, 0);
}

// No FakeParticleAssets exists here, so no mesh is made and getMesh() is null. The system still
// emits. The root is local, so its tree is deleted at the end by hand.
TEST(ParticleMeshWithoutAssets, SystemSimulatesWithoutAMesh) {
    engine::RootActor root;
    auto* system = new ParticleSystem;
    root.spawn(system);
    system->particles_per_spawn_range = Vector2<int>(2, 2);
    system->lifetime_range = Vector2<float>(1.0f, 1.0f);
    system->setMaxParticles(5);
    system->tick(0.25f);
    EXPECT_EQ(system->getMesh(), nullptr);
    EXPECT_EQ(system->getNumParticles(), 2);
    ActorBase::deleteOwnedTree(&root);
}

} // namespace
