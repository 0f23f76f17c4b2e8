// The caches serve actors through the engine's asset source.

#include <gtest/gtest.h>

#include "resources/CachedActorAssets.h"
#include "resources/Meshes.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"

namespace {

using namespace engine;

TEST(CachedActorAssets, ServesTexturesAndMeshesFromTheCaches) {
    test::GLTestContext gl;
    // Texture and mesh creation needs a working GL context, so the test stops here with
    // GLTestContext's error text if it could not be made.
    ASSERT_TRUE(gl.ok()) << gl.error();
    ActorAssets& assets = CachedActorAssets::get();

    std::unique_ptr<ActorTexture> white = assets.loadTexture(URI("builtin://white"), {});
    ASSERT_NE(white, nullptr);
    EXPECT_NE(dynamic_cast<TextureInstance*>(white.get()), nullptr);
    // A URI whose scheme no source knows gives a null texture, not a placeholder.
    EXPECT_EQ(assets.loadTexture(URI("nowhere://x"), {}), nullptr);

    std::shared_ptr<ActorMesh> sprite = assets.loadMesh(URI("builtin://sprite"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isDynamic());
    // A second load of the same URI returns the very same shared_ptr, which is how the cache is
    // observed.
    EXPECT_EQ(assets.loadMesh(URI("builtin://sprite")), sprite); // cached

    std::shared_ptr<DynamicMesh> dynamic = Meshes::get().getDynamicMesh(
        DynamicMeshVertex::VertexType(true, false, false), DynamicMesh::TriangleList, 6);
    ASSERT_NE(dynamic, nullptr);
    const size_t before = Meshes::get().getDynamicMeshCount();
    assets.releaseDynamicMesh(dynamic.get());
    // Releasing drops the mesh from the Meshes count by exactly one, while the shared_ptr held
    // here keeps the object usable.
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), before - 1);
    EXPECT_TRUE(dynamic->isDynamic()); // still usable by its holder

    // Clears what this test left in the process-wide Meshes and Textures, so later tests do not
    // see it.
    Meshes::get().destroyAll();
    Textures::get().destroyDead();
}

} // namespace
