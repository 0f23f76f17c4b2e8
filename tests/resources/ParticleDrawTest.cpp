// Particle systems drawn for real: the mesh cache serves the system's
// dynamic mesh through the installed asset source, each tick uploads one
// quad per drawn particle, and the mesh goes back to the cache with the
// system. Pixels are read back from a software GL context.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "engine/ActorAssets.h"
#include "engine/RootActor.h"
#include "engine/particles/ParticleSystem.h"
#include "resources/CachedActorAssets.h"
#include "resources/DynamicMesh.h"
#include "resources/Meshes.h"
#include "support/GLTestContext.h"

namespace {

using engine::DynamicMesh;
using engine::Meshes;
using engine::ParticleSystem;

class ParticleDraw : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        m_previous = engine::setActorAssets(&engine::CachedActorAssets::get());
        meshesBefore = Meshes::get().getDynamicMeshCount();
    }
    void TearDown() override {
        engine::ActorBase::deleteOwnedTree(&root); // while the context is current
        Meshes::get().destroyAll();
        engine::setActorAssets(m_previous);
    }

    // A system whose particles sit still where they are born, one per tick.
    ParticleSystem* spawnSystem() {
        auto* system = new ParticleSystem;
        root.spawn(system);
        system->particles_per_spawn_range = Vector2<int>(1, 1);
        system->lifetime_range = Vector2<float>(10.0f, 10.0f);
        system->shape = ParticleSystem::Cone;
        system->particle_size = Vector2<float>(0.5f, 0.5f);
        return system;
    }
    // Emits one particle of `color` centred at (x, 0).
    static void emitAt(ParticleSystem& system, float x, const Color<float>& color) {
        system.position_range = Vector2<float>(x, x);
        system.color = color;
        system.tick(0.1f);
    }
    static DynamicMesh* meshOf(const ParticleSystem& system) {
        return engine::kindCast<DynamicMesh>(system.getMesh().get());
    }
    // Clears to black and draws the system's mesh, untextured.
    void draw(const ParticleSystem& system) {
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        DynamicMesh* mesh = meshOf(system);
        ASSERT_NE(mesh, nullptr);
        mesh->bind();
        mesh->render();
    }
    bool pixelIs(int x, int y, int r, int g, int b) const {
        return test::near(gl.readPixel(x, y), r, g, b, 255);
    }
    bool dark(int x, int y) const { return test::near(gl.readPixel(x, y), 0, 0, 0, 0); }

    test::GLTestContext gl{64, 64};
    engine::RootActor root;
    size_t meshesBefore = 0;

private:
    engine::ActorAssets* m_previous = nullptr;
};

const Color<float> kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color<float> kGreen(0.0f, 1.0f, 0.0f, 1.0f);

TEST_F(ParticleDraw, CreatedTakesADynamicMeshFromTheCache) {
    ParticleSystem* system = spawnSystem();
    DynamicMesh* mesh = meshOf(*system);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), meshesBefore + 1);
    EXPECT_EQ(mesh->getVertexType(), ParticleSystem::particleVertexType());
    EXPECT_EQ(mesh->getVertexType().getStride(), 36u);
    EXPECT_EQ(mesh->getPrimitiveType(), DynamicMesh::TriangleList);
    EXPECT_EQ(mesh->getMaxVertices(), 256u * 6u);
    EXPECT_EQ(mesh->getVertexCount(), 0u);
}

TEST_F(ParticleDraw, EachParticleIsAQuadInItsOwnColour) {
    ParticleSystem* system = spawnSystem();
    emitAt(*system, -0.5f, kRed);  // x -0.75..-0.25: pixels 8 to 23
    emitAt(*system, 0.5f, kGreen); // x 0.25..0.75: pixels 40 to 55
    EXPECT_EQ(meshOf(*system)->getVertexCount(), 12u);
    draw(*system);
    EXPECT_TRUE(pixelIs(16, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(48, 32, 0, 255, 0));
    EXPECT_TRUE(pixelIs(9, 25, 255, 0, 0)); // near a corner, inside
    EXPECT_TRUE(dark(32, 32));
    EXPECT_TRUE(dark(6, 32));
    EXPECT_TRUE(dark(16, 42)); // above the quad (y 0.25 is pixel 40)
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleDraw, UploadedVerticesCarryPositionColourAndTextureCoordinates) {
    ParticleSystem* system = spawnSystem();
    emitAt(*system, -0.5f, Color<float>(0.25f, 0.5f, 0.75f, 1.0f));
    DynamicMesh* mesh = meshOf(*system);
    std::vector<float> floats(9, -99.0f);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats.size() * sizeof(float)),
                       floats.data());
    // The first corner: (-0.5, +0.5) of the template, texture (0, 1).
    EXPECT_EQ(floats,
              (std::vector<float>{-0.75f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(ParticleDraw, OnlyTheOldestMaxParticlesAreDrawn) {
    ParticleSystem* system = spawnSystem();
    system->setMaxParticles(1);
    EXPECT_EQ(meshOf(*system)->getMaxVertices(), 6u);
    emitAt(*system, -0.5f, kRed);
    emitAt(*system, 0.5f, kGreen);
    EXPECT_EQ(system->getNumParticles(), 2);
    EXPECT_EQ(meshOf(*system)->getVertexCount(), 6u);
    draw(*system);
    EXPECT_TRUE(pixelIs(16, 32, 255, 0, 0));
    EXPECT_TRUE(dark(48, 32));
}

TEST_F(ParticleDraw, ZeroMaxParticlesDrawsNothing) {
    ParticleSystem* system = spawnSystem();
    system->setMaxParticles(0);
    emitAt(*system, 0.0f, kRed);
    EXPECT_EQ(meshOf(*system)->getVertexCount(), 0u);
    draw(*system);
    EXPECT_TRUE(dark(32, 32));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleDraw, AnExplosionThatEndsHandsItsMeshBackWhenPurged) {
    ParticleSystem* system = spawnSystem();
    system->explosion = true;
    system->setLifetime(0.0f);
    system->tick(0.1f);
    ASSERT_TRUE(system->isDestroyed());
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), meshesBefore + 1);
    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), meshesBefore);
}

} // namespace
