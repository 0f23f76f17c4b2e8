// The renderer's GL state cache: which calls it sends and which it saves,
// what markStale forgets, how texture bindings are compared, and the
// neutral state it leaves for custom renderers.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <limits>
#include <memory>

#include "engine/URI.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/GLStateCache.h"
#include "resources/Meshes.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"

namespace {

using engine::GLStateCache;
using engine::TextureInstance;
using engine::URI;

// Each test gets a fresh context and a fresh cache, so every count starts at zero and nothing is
// yet known about GL's state; `white` and `white2` are two separate instances of one builtin
// texture, so tests can compare bindings across instances.
class GLStateCacheTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    // Runs before the members are destroyed, so the fixture's own handles are dropped and the
    // registries cleaned up while the context member still exists.
    void TearDown() override {
        white.reset();
        white2.reset();
        mesh.reset();
        engine::Textures::get().destroyDead();
        engine::Meshes::get().destroyAll();
    }
    std::unique_ptr<TextureInstance> instance() {
        return engine::Textures::get().getTexture(URI("builtin://white"));
    }
    const GLStateCache::Counts& counts() const { return cache.counts(); }

    // Declared first, so the context is built before the cache, textures and mesh that follow it,
    // and destroyed after them: members are built in declaration order and destroyed in reverse.
    test::GLTestContext gl;
    GLStateCache cache;
    std::unique_ptr<TextureInstance> white = instance();
    std::unique_ptr<TextureInstance> white2 = instance();
    std::shared_ptr<engine::StaticMesh> mesh =
        engine::Meshes::get().getMesh(URI("builtin://sprite"));
};

// Three calls over two instances with equal modes give one bind: the second and third calls match
// what is already bound and are saved.
TEST_F(GLStateCacheTest, PlainInstancesOfOneTextureWithTheSameModesShareABinding) {
    ASSERT_TRUE(white && white2);
    ASSERT_EQ(white->getTexture(), white2->getTexture());
    cache.setTexture(white.get());
    cache.setTexture(white2.get());
    cache.setTexture(white.get());
    EXPECT_EQ(counts().textureBind, 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLStateCacheTest, DifferentModesOrNoTextureBindAgain) {
    // Trace: bind 1 here; the repeat wrap on `white2` makes its modes differ from what `white`
    // bound (bind 2); the nearest filter changes them again (bind 3).
    cache.setTexture(white.get());
    white2->wrap(engine::Texture::Wrap_Repeat);
    cache.setTexture(white2.get());
    EXPECT_EQ(counts().textureBind, 2);
    white2->wrap(engine::Texture::Wrap_ClampToEdge);
    white2->filter(engine::Texture::Filter_Nearest);
    cache.setTexture(white2.get());
    EXPECT_EQ(counts().textureBind, 3);

    // A null texture switches 2D texturing off once; the repeated null is saved, and the next real
    // texture must bind again (bind 4), even though `white2` was the last one bound.
    cache.setTexture(nullptr);
    EXPECT_EQ(counts().textureDisable, 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    cache.setTexture(nullptr);
    EXPECT_EQ(counts().textureDisable, 1);
    cache.setTexture(white2.get());
    EXPECT_EQ(counts().textureBind, 4);
}

// An animated instance shows its own frame, so it never shares a binding,
// not even with another animated instance of the same texture.
TEST_F(GLStateCacheTest, AnimatedInstancesBindForThemselves) {
    engine::AnimatedTextureInstance first(white->getTexture(), nullptr);
    engine::AnimatedTextureInstance second(white->getTexture(), nullptr);
    cache.setTexture(&first);
    cache.setTexture(&second);
    cache.setTexture(white.get());
    cache.setTexture(&first);
    cache.setTexture(&first);
    // Five calls, four binds: `first`, `second`, `white` and `first` again each bind, and only the
    // final repeat of the very same instance is saved.
    EXPECT_EQ(counts().textureBind, 4);
}

TEST_F(GLStateCacheTest, MarkStaleResendsColourTextureMeshAndDepthButNotViewportOrBlending) {
    const Color<float> red(1, 0, 0, 1);
    auto setAll = [&] {
        cache.setViewport(0, 0, 64, 64);
        cache.setBlendFunction();
        cache.setBlending(true);
        cache.setDepthTest(false);
        cache.setColour(red);
        cache.setTexture(white.get());
        cache.setMesh(mesh.get());
    };
    setAll();
    // After the first pass, the second identical pass must send nothing. That proves all seven
    // settings are cached before `markStale` is tested.
    cache.resetCounts();
    setAll();
    EXPECT_EQ(counts().viewport + counts().blendFunction + counts().blending + counts().depthTest +
                  counts().colour + counts().textureBind + counts().meshBind,
              0);
    // Only depth test, colour, texture and mesh are forgotten here; viewport, blend function and
    // blending keep their cached values and stay at zero sends.
    cache.markStale();
    setAll();
    EXPECT_EQ(counts().viewport, 0);
    EXPECT_EQ(counts().blendFunction, 0);
    EXPECT_EQ(counts().blending, 0);
    EXPECT_EQ(counts().depthTest, 1);
    EXPECT_EQ(counts().colour, 1);
    EXPECT_EQ(counts().textureBind, 1);
    EXPECT_EQ(counts().meshBind, 1);
}

TEST_F(GLStateCacheTest, ColourIsSentWhenAnyChannelChanges) {
    cache.setColour(Color<float>(0.5f, 0.5f, 0.5f, 1));
    cache.setColour(Color<float>(0.5f, 0.5f, 0.5f, 1));
    // Only alpha differs from the previous call, and that alone is enough to send; the read-back
    // confirms the new alpha reached GL.
    cache.setColour(Color<float>(0.5f, 0.5f, 0.5f, 0.25f));
    EXPECT_EQ(counts().colour, 2);
    float current[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[3], 0.25f);
}

// The very first use sends even a value equal to the initial cache
// contents: GL's own state is not known yet.
TEST_F(GLStateCacheTest, FirstUseSendsEvenTheInitialValues) {
    cache.setColour(Color<float>(0, 0, 0, 0));
    cache.setMesh(nullptr);
    cache.setTexture(nullptr);
    cache.setDepthTest(false);
    EXPECT_EQ(counts().colour, 1);
    EXPECT_EQ(counts().meshUnbind, 1);
    EXPECT_EQ(counts().textureDisable, 1);
    EXPECT_EQ(counts().depthTest, 1);
}

// Dropping the mesh must leave no buffer bound and all four client arrays off. The count shows
// this takes one unbind, not one call per array.
TEST_F(GLStateCacheTest, NullMeshUnbindsBuffersAndDisablesTheClientArrays) {
    cache.setMesh(mesh.get());
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    cache.setMesh(nullptr);
    GLint buffer = -1, elements = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(buffer, 0);
    EXPECT_EQ(elements, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(counts().meshBind, 1);
    EXPECT_EQ(counts().meshUnbind, 1);
}

// The batch arrays take the mesh's slot: set up once, and any mesh (null
// too) is bound again after them; the colour array follows each call's
// choice without setting the rest up again. The colour a colour array
// leaves behind is unknown, so it is sent again on its next use.
TEST_F(GLStateCacheTest, BatchArraysTakeTheMeshSlotAndForgettingTheColourResendsIt) {
    cache.setMesh(mesh.get());
    cache.setBatchArrays(true);
    cache.setBatchArrays(true);
    // The second call is saved: setup counts once however often the arrays are asked for.
    EXPECT_EQ(counts().batchArrays, 1);
    GLint buffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(buffer, 0);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    // Toggling only the colour array through false, true, false leaves the vertex and
    // texture-coordinate arrays on and adds no setup, so the count stays at 1.
    for (bool colours : {false, true, false}) {
        cache.setBatchArrays(colours);
        EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), colours ? GL_TRUE : GL_FALSE);
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    }
    EXPECT_EQ(counts().batchArrays, 1);

    cache.setMesh(mesh.get()); // the same mesh as before the arrays
    // The mesh is rebound although it is the one bound before the arrays, because the arrays
    // replaced it (bind 2); that also leaves the colour array off.
    EXPECT_EQ(counts().meshBind, 2);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // Setup again after the mesh, so the count becomes 2.
    cache.setBatchArrays(true);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    cache.neutralise(); // null after the arrays: unbound and switched off
    // First unbind of the test: the mesh slot held the arrays, so neutralise had to clear it.
    EXPECT_EQ(counts().meshUnbind, 1);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    cache.markStale();
    cache.setBatchArrays(false);
    // After `markStale`, even a colour-off request sets up again, giving 3: the two earlier setups
    // plus this one.
    EXPECT_EQ(counts().batchArrays, 3);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    const Color<float> red(1, 0, 0, 1);
    cache.setColour(red);
    cache.setColour(red);
    // Of the first two `red` calls here, one is sent and the repeat is saved; `markColourStale`
    // then forces the third send without any value change.
    EXPECT_EQ(counts().colour, 2); // one from neutralise
    cache.markColourStale();
    cache.setColour(red);
    EXPECT_EQ(counts().colour, 3);
}

// Counts after the third neutralise: colour is 3, from the first neutralise, the white colour and
// this restore to zero; the texture is disabled a second time; the mesh unbind stays at 1.
TEST_F(GLStateCacheTest, NeutraliseSendsOnlyWhatIsNotKnownToBeNeutral) {
    cache.neutralise(); // everything stale: all three sent
    EXPECT_EQ(counts().colour, 1);
    EXPECT_EQ(counts().meshUnbind, 1);
    EXPECT_EQ(counts().textureDisable, 1);
    cache.neutralise(); // already neutral and trusted: nothing
    EXPECT_EQ(counts().colour, 1);
    EXPECT_EQ(counts().meshUnbind, 1);
    EXPECT_EQ(counts().textureDisable, 1);

    cache.setColour(Color<float>(1, 1, 1, 1));
    cache.setTexture(white.get());
    cache.neutralise(); // colour and texture changed, the mesh did not
    EXPECT_EQ(counts().colour, 3);
    EXPECT_EQ(counts().textureDisable, 2);
    EXPECT_EQ(counts().meshUnbind, 1);
    // Filled with ones so the zero checks pass only if GL really reports zeros.
    float current[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, current);
    for (float channel : current)
        EXPECT_EQ(channel, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLStateCacheTest, DepthTestOnSetsLessOrEqualAndOffDisablesIt) {
    // Turning the test on also sets the less-or-equal depth function, which the read-back checks;
    // the repeat on is saved, and off is a second send.
    cache.setDepthTest(true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_LEQUAL);
    cache.setDepthTest(true);
    EXPECT_EQ(counts().depthTest, 1);
    cache.setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(counts().depthTest, 2);
}

TEST_F(GLStateCacheTest, BlendFunctionIsSentOnceAndBlendingOnChange) {
    // The function takes no arguments and always sets source alpha with one minus source alpha; a
    // second call sends nothing.
    cache.setBlendFunction();
    cache.setBlendFunction();
    EXPECT_EQ(counts().blendFunction, 1);
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    cache.setBlending(false); // the cache starts with blending off, as GL does
    EXPECT_EQ(counts().blending, 0);
    cache.setBlending(true);
    cache.setBlending(true);
    EXPECT_EQ(counts().blending, 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(GLStateCacheTest, NaNViewportIsSentAsZeroAndNeverTrusted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN x is sent as 0 while y, width and height pass through. The identical second call is
    // sent again, so the count is 2: a NaN viewport is never matched in the cache.
    cache.setViewport(nan, 2, 30, 40);
    cache.setViewport(nan, 2, 30, 40);
    EXPECT_EQ(counts().viewport, 2);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 40);
}

} // namespace
