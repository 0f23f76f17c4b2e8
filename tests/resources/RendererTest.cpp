// The scene renderer on a real GL context, checked by reading pixels back:
// the two passes and their cameras, clearing, opaque and blended order,
// colours, visibility, sprite sizes, zoom, custom renderers, textures, the
// number of GL state changes, sorting with NaN, and depth state between games.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/CustomRenderer.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/SpawnInfo.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/widgets/SpriteActor.h"
#include "engine/widgets/Window.h"
#include "resources/CachedActorAssets.h"
#include "resources/Files.h"
#include "resources/Image.h"
#include "resources/Meshes.h"
#include "resources/RenderItem.h"
#include "resources/StaticMesh.h"
#include "resources/Renderer.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"
#include "support/ImageWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::ActorBase;
using engine::Game;
using engine::OrthographicCamera;
using engine::Renderer;
using engine::RenderItem;
using engine::SpriteActor;
using V2 = Vector2<float>;
using V3 = Vector3<float>;
using Colour = Color<float>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Records each item it is handed, with the GL state it found.
class RecordingCustomRenderer : public engine::CustomRenderer {
public:
    struct Call {
        RenderItem item;
        float colour[4];
        bool texturing, vertexArray, blending, depthWrites, depthTest;
        GLint arrayBuffer;
    };
    void render(const RenderItem& item) override {
        Call call{};
        call.item = item;
        glGetFloatv(GL_CURRENT_COLOR, call.colour);
        call.texturing = glIsEnabled(GL_TEXTURE_2D);
        call.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        call.blending = glIsEnabled(GL_BLEND);
        call.depthTest = glIsEnabled(GL_DEPTH_TEST);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        call.depthWrites = mask == GL_TRUE;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &call.arrayBuffer);
        calls.push_back(call);
    }
    std::vector<Call> calls;
};

// A 64 x 64 context; the real texture and mesh caches as the actors' asset
// source; a game whose scene camera shows world units as pixels, centred on
// the middle of the frame, with z from -10 to 10.
class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        m_previousAssets = engine::setActorAssets(&engine::CachedActorAssets::get());
        game = makeGame();
    }
    void TearDown() override {
        game.reset();
        extraGames.clear();
        engine::setActorAssets(m_previousAssets);
        // While the context that made them is current.
        engine::Textures::get().destroyDead();
        engine::Meshes::get().destroyAll();
    }

    std::unique_ptr<Game> makeGame() {
        auto made = std::make_unique<Game>();
        made->created();
        made->clear_color_on = true;
        made->clear_color = Colour(0, 0, 0, 1);
        made->scene_camera = camera<OrthographicCamera>(made->getScene(), V2(0, 0), V2(64, 64));
        return made;
    }
    template <class C>
    C* camera(ActorBase* owner, const V2& offset, const V2& size) {
        auto* made = new C();
        owner->spawn(made);
        made->viewport_offset = offset;
        made->viewport_size = size;
        made->world_size = size;
        made->clipping_planes = V2(-10, 10);
        return made;
    }
    // A sprite showing "builtin://white" tinted by `colour`, `size` pixels.
    SpriteActor* sprite(ActorBase* owner, const Colour& colour, const V3& at,
                        const V2& size = V2(64, 64), bool solid = false) {
        engine::SpawnInfo info(at);
        info.texture = "builtin://white";
        info.color = colour;
        info.solid = solid;
        auto* made = new SpriteActor();
        owner->spawn(made, info);
        made->size = size;
        return made;
    }
    // The frame a fresh renderer draws of `game`, with runs or item by item;
    // its draw counts go to `counts` when given.
    std::vector<uint8_t> picture(bool batching, Renderer::DrawCounts* counts = nullptr) {
        Renderer fresh;
        fresh.setBatching(batching);
        fresh.render(*game);
        if (counts) *counts = fresh.drawCounts();
        return gl.readPixels();
    }
    test::GLTestContext::Pixel at(int x, int y) const { return gl.readPixel(x, y); }
    test::GLTestContext::Pixel centre() const { return gl.readPixel(32, 32); }

    test::GLTestContext gl;
    Renderer renderer;
    std::unique_ptr<Game> game;
    std::vector<std::unique_ptr<Game>> extraGames;

private:
    engine::ActorAssets* m_previousAssets = nullptr;
};

// Each channel within the software renderer's rounding of the expected one.
testing::AssertionResult pixelIs(const test::GLTestContext::Pixel& p, int r, int g, int b, int a) {
    if (test::near(p, r, g, b, a)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got " << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a)
           << ", expected " << r << "," << g << "," << b << "," << a;
}
#define EXPECT_PIXEL(pixel, r, g, b, a) EXPECT_TRUE(pixelIs((pixel), (r), (g), (b), (a)))

TEST_F(RendererTest, SceneAndWindowPassesDrawThroughTheirOwnCameras) {
    // Scene in the left half, window tree in the right half.
    auto* sceneCamera = game->getSceneCamera();
    sceneCamera->viewport_size = V2(32, 64);
    sceneCamera->world_size = V2(32, 64);
    game->window_camera = camera<OrthographicCamera>(game->getWindow(), V2(32, 0), V2(32, 64));
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, 0));
    sprite(game->getWindow(), Colour(0, 1, 0, 1), V3(0, 0, 0));
    renderer.render(*game);
    EXPECT_PIXEL(at(2, 32), 255, 0, 0, 255);
    EXPECT_PIXEL(at(29, 60), 255, 0, 0, 255);
    EXPECT_PIXEL(at(34, 32), 0, 255, 0, 255);
    EXPECT_PIXEL(at(61, 3), 0, 255, 0, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererTest, WithoutASceneCameraOnlyTheWindowTreeIsDrawn) {
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, 0));
    sprite(game->getWindow(), Colour(0, 1, 0, 1), V3(0, 0, 0), V2(8, 8));
    game->window_camera = camera<OrthographicCamera>(game->getWindow(), V2(0, 0), V2(64, 64));
    game->scene_camera = nullptr;
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 0, 255, 0, 255);
    EXPECT_PIXEL(at(5, 5), 0, 0, 0, 255);
}

TEST_F(RendererTest, NullGameDrawsNothing) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.render(nullptr);
    EXPECT_PIXEL(centre(), 0, 0, 255, 255);
    EXPECT_EQ(renderer.stateCache().counts().viewport, 0);
}

// The frame starts blue with depth 0 and depth writes off; each switch
// clears only its buffer, and with both off nothing is touched.
TEST_F(RendererTest, ClearSwitchesClearOnlyTheirBuffers) {
    struct Case {
        bool colourOn, depthOn;
        int r, g, b;
        float depth;
    };
    const Case cases[] = {
        {false, false, 0, 0, 255, 0.0f},
        {true, false, 255, 0, 0, 0.0f},
        {false, true, 0, 0, 255, 1.0f},
        {true, true, 255, 0, 0, 1.0f},
    };
    game->scene_camera = nullptr;
    game->clear_color = Colour(1, 0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colourOn << ", depth " << c.depthOn);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 1, 1);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!c.depthOn) glDepthMask(GL_FALSE);
        game->clear_color_on = c.colourOn;
        game->clear_depth_on = c.depthOn;
        renderer.render(*game);
        EXPECT_PIXEL(centre(), c.r, c.g, c.b, 255);
        float depth = -1.0f;
        glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.depth, 1e-4);
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask == GL_TRUE, c.depthOn); // the depth-off frame leaves it off
    }
}

// A solid actor behind a translucent one that comes first in the tree: the
// solid one is still drawn first, so the translucent one blends over it.
TEST_F(RendererTest, WithDepthSolidActorsDrawFirstAndTranslucentOnesBlendOverThem) {
    game->clear_depth_on = true;
    sprite(game->getScene(), Colour(0, 1, 0, 0.5f), V3(0, 0, -1));
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, 0), V2(64, 64), true);
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 128, 128, 0, 191);
}

TEST_F(RendererTest, OpaquePassWritesDepthWithoutBlendingAndTheBlendedPassTheOpposite) {
    RecordingCustomRenderer custom;
    game->clear_depth_on = true;
    auto* solid = game->spawn(new ActorBase());
    solid->solid = true;
    solid->custom_renderer = &custom;
    auto* translucent = game->spawn(new ActorBase());
    translucent->custom_renderer = &custom;
    glDepthMask(GL_FALSE);
    renderer.render(*game);
    ASSERT_EQ(custom.calls.size(), 2u);
    EXPECT_EQ(custom.calls[0].item.actor, solid);
    EXPECT_TRUE(custom.calls[0].depthWrites);
    EXPECT_FALSE(custom.calls[0].blending);
    EXPECT_TRUE(custom.calls[0].depthTest);
    EXPECT_EQ(custom.calls[1].item.actor, translucent);
    EXPECT_FALSE(custom.calls[1].depthWrites);
    EXPECT_TRUE(custom.calls[1].blending);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
}

TEST_F(RendererTest, WithoutDepthSolidActorsAreBlendedLikeTheRest) {
    RecordingCustomRenderer custom;
    auto* solid = game->spawn(new ActorBase());
    solid->solid = true;
    solid->custom_renderer = &custom;
    renderer.render(*game);
    ASSERT_EQ(custom.calls.size(), 1u);
    EXPECT_TRUE(custom.calls[0].blending);
    EXPECT_FALSE(custom.calls[0].depthTest);
}

// Both overlapping sprites are opaque, so the one drawn last shows, whatever
// their order in the tree.
TEST_F(RendererTest, OrthographicCameraDrawsTheSmallestZFirst) {
    for (bool nearFirstInTree : {true, false}) {
        SCOPED_TRACE(nearFirstInTree);
        game = makeGame();
        const Colour red(1, 0, 0, 1), green(0, 1, 0, 1);
        if (nearFirstInTree) sprite(game->getScene(), green, V3(0, 0, 1));
        sprite(game->getScene(), red, V3(0, 0, 2));
        if (!nearFirstInTree) sprite(game->getScene(), green, V3(0, 0, 1));
        renderer.render(*game);
        EXPECT_PIXEL(centre(), 255, 0, 0, 255);
    }
}

// Items at one depth with one texture are drawn in the order of their
// actors' addresses, whichever order the tree holds them in: a list that is
// in depth and texture order as collected is still put in actor order.
TEST_F(RendererTest, EqualDepthAndTextureDrawInActorOrderWhateverTheTreeOrder) {
    const Colour red(1, 0, 0, 1), green(0, 1, 0, 1);
    for (bool lowerAddressFirstInTree : {true, false}) {
        SCOPED_TRACE(lowerAddressFirstInTree);
        game = makeGame();
        // Both made before either joins the tree, so that the tree order
        // can be either order of addresses.
        engine::SpawnInfo info(V3(0, 0, 1));
        info.texture = "builtin://white";
        auto* first = new SpriteActor();
        auto* second = new SpriteActor();
        SpriteActor* low = std::less<SpriteActor*>()(first, second) ? first : second;
        SpriteActor* high = low == first ? second : first;
        info.color = red;
        game->getScene()->spawn(lowerAddressFirstInTree ? low : high, info);
        info.color = green;
        game->getScene()->spawn(lowerAddressFirstInTree ? high : low, info);
        low->size = high->size = V2(64, 64);
        // The one at the higher address is drawn last.
        const Colour& top = high->color;
        renderer.render(*game);
        EXPECT_PIXEL(centre(), int(top.r * 255), int(top.g * 255), 0, 255);
        renderer.render(*game); // and again, from the order of the frame before
        EXPECT_PIXEL(centre(), int(top.r * 255), int(top.g * 255), 0, 255);
    }
}

// The renderer starts each frame's sort from the order of the frame before:
// frames whose depths, lists or items change keep drawing by depth.
TEST_F(RendererTest, DepthOrderHoldsWhenItChangesFromFrameToFrame) {
    const Colour red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    SpriteActor* r = sprite(game->getScene(), red, V3(0, 0, 1));
    SpriteActor* g = sprite(game->getScene(), green, V3(0, 0, 2));
    for (int i = 0; i < 20; ++i) // small sprites elsewhere: a longer list
        sprite(game->getScene(), blue, V3(-28.0f + 2.0f * i, 28, 0.5f * (i % 3)), V2(2, 2));
    SpriteActor* extra = nullptr;
    enum class Change { None, AddOnTop, DestroyAndAddBelow };
    struct Frame {
        float red, green;
        Change change;
        int r, g, b; // the centre
    };
    const Frame frames[] = {
        {1, 2, Change::None, 0, 255, 0},
        {1, 2, Change::None, 0, 255, 0},            // the same order again
        {3, 2, Change::None, 255, 0, 0},            // swapped
        {3, 2, Change::None, 255, 0, 0},
        {-1, 2, Change::None, 0, 255, 0},           // swapped back
        {-1, 2, Change::AddOnTop, 0, 0, 255},       // one more item
        {-1, 2, Change::DestroyAndAddBelow, 0, 255, 0}, // as many items, another actor
        {4, 2, Change::None, 255, 0, 0},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(testing::Message() << frame.red << " " << frame.green << " " << int(frame.change));
        r->location.z = frame.red;
        g->location.z = frame.green;
        if (frame.change == Change::AddOnTop) {
            extra = sprite(game->getScene(), blue, V3(0, 0, 5));
        } else if (frame.change == Change::DestroyAndAddBelow) {
            extra->destroy();
            ActorBase::removeDestroyedOwned(game->getScene());
            sprite(game->getScene(), blue, V3(0, 0, -5));
        }
        renderer.render(*game);
        EXPECT_PIXEL(centre(), frame.r, frame.g, frame.b, 255);
    }
}

TEST_F(RendererTest, PerspectiveCameraDrawsTheFarthestFirst) {
    for (bool nearFirstInTree : {true, false}) {
        SCOPED_TRACE(nearFirstInTree);
        game = makeGame();
        auto* perspective =
            camera<engine::PerspectiveCamera>(game->getScene(), V2(0, 0), V2(64, 64));
        perspective->fov = 1.0f;
        perspective->clipping_planes = V2(1, 100);
        game->scene_camera = perspective;
        const Colour near(0, 1, 0, 1), far(1, 0, 0, 1);
        if (nearFirstInTree) sprite(game->getScene(), near, V3(0, 0, -5), V2(4, 4));
        sprite(game->getScene(), far, V3(0, 0, -10), V2(20, 20));
        if (!nearFirstInTree) sprite(game->getScene(), near, V3(0, 0, -5), V2(4, 4));
        renderer.render(*game);
        EXPECT_PIXEL(centre(), 0, 255, 0, 255);
    }
}

TEST_F(RendererTest, ColoursMultiplyDownTheTreeClampedAtEveryLevel) {
    struct Case {
        const char* name;
        Colour parent, child;
        int r, g, b;
    };
    const Case cases[] = {
        {"over one", Colour(1, 1, 1, 1), Colour(2, 2, 2, 1), 255, 255, 255},
        {"negative", Colour(1, 1, 1, 1), Colour(-1, 0.5f, 2, 1), 0, 128, 255},
        {"clamped at the parent first", Colour(4, 0.5f, 1, 1), Colour(0.5f, 4, 1, 1), 128, 255,
         255},
        {"NaN counts as 0", Colour(1, 1, 1, 1), Colour(kNaN, 1, 1, 1), 0, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = makeGame();
        auto* parent = game->spawn(new ActorBase());
        parent->color = c.parent;
        sprite(parent, c.child, V3(0, 0, 0));
        renderer.render(*game);
        EXPECT_PIXEL(centre(), c.r, c.g, c.b, 255);
    }
}

TEST_F(RendererTest, ZeroAlphaHidesTheActorAndItsSubtreeButNotCustomRenderers) {
    RecordingCustomRenderer custom;
    SpriteActor* parent = sprite(game->getScene(), Colour(1, 1, 1, 0), V3(0, 0, 0));
    sprite(parent, Colour(0, 1, 0, 1), V3(0, 0, 0), V2(8, 8));
    auto* drawnByHand = parent->spawn(new ActorBase());
    drawnByHand->custom_renderer = &custom;
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 0, 0, 0, 255);
    EXPECT_EQ(renderer.stateCache().counts().meshBind, 0); // no mesh drawn at all
    ASSERT_EQ(custom.calls.size(), 1u);
    EXPECT_EQ(custom.calls[0].item.colour.a, 0.0f);
}

TEST_F(RendererTest, HiddenActorIsSkippedButItsOwnedActorsAreDrawn) {
    RecordingCustomRenderer custom;
    // White, so that its owned actors keep their own colours.
    SpriteActor* parent = sprite(game->getScene(), Colour(1, 1, 1, 1), V3(0, 0, 0));
    sprite(parent, Colour(0, 1, 0, 1), V3(0, 0, 0), V2(8, 8));
    auto* hiddenCustom = parent->spawn(new ActorBase());
    hiddenCustom->custom_renderer = &custom;
    hiddenCustom->setHidden(true);
    parent->setHidden(true);
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 0, 255, 0, 255);
    EXPECT_PIXEL(at(2, 2), 0, 0, 0, 255);
    EXPECT_TRUE(custom.calls.empty());

    parent->setHiddenRecursive(true);
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 0, 0, 0, 255);
}

TEST_F(RendererTest, DestroyedActorAndItsSubtreeAreNotDrawn) {
    SpriteActor* parent = sprite(game->getScene(), Colour(1, 1, 1, 1), V3(0, 0, 0), V2(8, 8));
    sprite(parent, Colour(0, 1, 0, 1), V3(10, 0, 0), V2(4, 4));
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 255, 255, 255, 255);
    EXPECT_PIXEL(at(42, 32), 0, 255, 0, 255);
    parent->destroy();
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 0, 0, 0, 255);
    EXPECT_PIXEL(at(42, 32), 0, 0, 0, 255);
}

TEST_F(RendererTest, SpriteSizeDoesNotStretchItsOwnedActors) {
    SpriteActor* parent = sprite(game->getScene(), Colour(1, 1, 1, 1), V3(0, 0, 0), V2(100, 50));
    parent->setHidden(true);
    sprite(parent, Colour(0, 1, 0, 1), V3(0, 0, 0), V2(8, 8));
    renderer.render(*game);
    EXPECT_PIXEL(at(29, 29), 0, 255, 0, 255);
    EXPECT_PIXEL(at(35, 35), 0, 255, 0, 255);
    EXPECT_PIXEL(at(37, 32), 0, 0, 0, 255);
    EXPECT_PIXEL(at(32, 27), 0, 0, 0, 255);
}

// Zoom 2 doubles x, y and the size; z is not scaled, so a sprite at z 6
// stays inside the -10..10 clipping range.
TEST_F(RendererTest, OrthographicZoomScalesXAndYButNotZ) {
    static_cast<OrthographicCamera*>(game->getSceneCamera())->zoom_factor = 2;
    sprite(game->getScene(), Colour(0, 1, 0, 1), V3(8, 0, 6), V2(8, 8));
    renderer.render(*game);
    EXPECT_PIXEL(at(41, 32), 0, 255, 0, 255);
    EXPECT_PIXEL(at(54, 39), 0, 255, 0, 255);
    EXPECT_PIXEL(at(38, 32), 0, 0, 0, 255);
    EXPECT_PIXEL(at(57, 32), 0, 0, 0, 255);
    EXPECT_PIXEL(at(48, 41), 0, 0, 0, 255);
}

TEST_F(RendererTest, ScaledRootMovesTheViewLikeTheRootsOwnTransform) {
    // The root's world matrix sits left of the camera's inverse: a scene
    // actor scaled by 2 with the camera outside it shows its tree at 4x.
    game->getScene()->scale = V3(2, 2, 1);
    auto* sceneCamera = camera<OrthographicCamera>(game->getRoot(), V2(0, 0), V2(64, 64));
    game->scene_camera = sceneCamera;
    sprite(game->getScene(), Colour(0, 1, 0, 1), V3(0, 0, 0), V2(4, 4));
    renderer.render(*game);
    EXPECT_PIXEL(at(25, 32), 0, 255, 0, 255);
    EXPECT_PIXEL(at(38, 32), 0, 255, 0, 255);
    EXPECT_PIXEL(at(22, 32), 0, 0, 0, 255);
}

TEST_F(RendererTest, CustomRendererGetsTheItemWithGLInANeutralState) {
    RecordingCustomRenderer custom;
    // A textured sprite drawn first leaves colour, texture and buffers set.
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, 0), V2(64, 64));
    auto* actor = game->spawn(new ActorBase(), engine::SpawnInfo(V3(3, 4, 5)));
    actor->color = Colour(0.5f, 0.25f, 2, 1);
    actor->custom_renderer = &custom;
    renderer.render(*game);
    ASSERT_EQ(custom.calls.size(), 1u);
    const auto& call = custom.calls[0];
    EXPECT_EQ(call.item.actor, actor);
    EXPECT_EQ(call.item.camera, game->getSceneCamera());
    EXPECT_EQ(call.item.matrix.getTranslation(), V3(3, 4, 5));
    EXPECT_EQ(call.item.colour, Colour(0.5f, 0.25f, 1, 1));
    for (float channel : call.colour)
        EXPECT_EQ(channel, 0.0f);
    EXPECT_FALSE(call.texturing);
    EXPECT_FALSE(call.vertexArray);
    EXPECT_EQ(call.arrayBuffer, 0);
    // The custom-drawn actor has no mesh: the sprite's red is all there is.
    EXPECT_PIXEL(centre(), 255, 0, 0, 255);
}

TEST_F(RendererTest, SpriteAfterACustomRendererGetsItsStateSentAgain) {
    RecordingCustomRenderer custom;
    auto* actor = game->spawn(new ActorBase(), engine::SpawnInfo(V3(0, 0, 0)));
    actor->custom_renderer = &custom;
    sprite(game->getScene(), Colour(0, 0, 1, 1), V3(0, 0, 1), V2(64, 64));
    renderer.render(*game);
    ASSERT_EQ(custom.calls.size(), 1u);
    EXPECT_PIXEL(centre(), 0, 0, 255, 255);
}

// A draw with per-vertex colours (a particle system's mesh) leaves GL's
// current colour undefined; Mesa leaves the last vertex's colour there. The
// white sprite after the green particle, though of the same actor colour,
// gets its colour sent again.
TEST_F(RendererTest, ColourIsSentAgainAfterADrawWithVertexColours) {
    auto* particles = new engine::ParticleSystem();
    game->getScene()->spawn(particles, engine::SpawnInfo(V3(0, 0, 0)));
    particles->particles_per_spawn_range = Vector2<int>(1, 1);
    particles->lifetime_range = V2(10, 10);
    particles->shape = engine::ParticleSystem::Cone;
    particles->position_range = V2(-16, -16); // centred on the left half
    particles->particle_size = V2(32, 64);
    particles->color = Colour(0, 1, 0, 1);
    particles->tick(0.1f);
    sprite(game->getScene(), Colour(1, 1, 1, 1), V3(16, 0, 1), V2(32, 64));

    // The sprite's colour is sent again after the particles' vertex colours,
    // whether it is drawn by itself or as a run of one colour.
    for (bool batching : {false, true}) {
        SCOPED_TRACE(batching);
        renderer.setBatching(batching);
        renderer.stateCache().resetCounts();
        renderer.render(*game);
        EXPECT_EQ(renderer.stateCache().counts().colour, 2);
        EXPECT_PIXEL(at(16, 32), 0, 255, 0, 255);
        EXPECT_PIXEL(at(48, 32), 255, 255, 255, 255);
    }
}

// A PNG read through the file layer, drawn on a full-frame sprite tinted by
// the actor's colour.
TEST_F(RendererTest, TextureFromAPngFileIsDrawnTintedByTheActorColour) {
    std::string folder = (fs::temp_directory_path() / "zv-renderer-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    fs::create_directories(folder + "/art");
    const std::string manifest =
        R"({"schemes":[{"scheme":"art","path":"art","mode":"r","verify":false}]})";
    ASSERT_TRUE(test::writeFile(folder + "/manifest.json",
                                std::vector<uint8_t>(manifest.begin(), manifest.end())));
    // Top row red, green; bottom row blue, white.
    const std::vector<uint8_t> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                         0,   0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(test::writeFile(folder + "/art/quad.png", test::encodePNG(2, 2, 4, pixels)));
    engine::Files::get().setResourceFolder(folder);
    engine::Files::get().loadManifest("manifest.json");

    engine::SpawnInfo info;
    info.texture = "art://quad";
    info.color = Colour(1, 1, 0.5f, 1);
    auto* quad = new SpriteActor();
    game->spawn(quad, info);
    quad->size = V2(64, 64);
    ASSERT_NE(quad->getTexture(), nullptr);
    renderer.render(*game);
    EXPECT_PIXEL(at(8, 56), 255, 0, 0, 255);
    EXPECT_PIXEL(at(56, 56), 0, 255, 0, 255);
    EXPECT_PIXEL(at(8, 8), 0, 0, 128, 255);
    EXPECT_PIXEL(at(56, 8), 255, 255, 128, 255);

    game.reset();
    engine::Textures::get().destroyDead();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Another texture than "builtin://white", made in memory.
std::unique_ptr<engine::ActorTexture> otherTexture() {
    engine::Image image;
    image.resize(Vector2<int>(2, 2), 32);
    for (int i = 0; i < 16; ++i)
        image.getData()[i] = 255;
    const engine::URI uri("test://other");
    if (!engine::Textures::get().isCached(uri))
        return engine::Textures::get().createTexture(uri, image);
    return engine::Textures::get().getTexture(uri);
}

// One texture and one colour for all: drawn together, a thousand sprites
// take one draw call and one setting of each piece of state (the colour
// too: a run of one colour is drawn in it); drawn one by one, one draw call
// each but still a single bind of the texture and the mesh.
TEST_F(RendererTest, ThousandSpritesSharingATextureBindItAndTheMeshOnce) {
    for (int i = 0; i < 1000; ++i)
        sprite(game->getScene(), Colour(1, 1, 1, 1), V3(float(i % 40 - 20), float(i / 40 - 12), 0),
               V2(2, 2));
    struct Case {
        bool batching;
        int64_t meshBind, batchArrays, colour, itemDraws, batchDraws;
    };
    const Case cases[] = {{true, 0, 1, 1, 0, 1}, {false, 1, 0, 1, 1000, 0}};
    for (const Case& c : cases) {
        Renderer fresh;
        fresh.setBatching(c.batching);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(testing::Message() << "batching " << c.batching << " frame " << frame);
            fresh.stateCache().resetCounts();
            fresh.resetDrawCounts();
            fresh.render(*game);
            const engine::GLStateCache::Counts& counts = fresh.stateCache().counts();
            EXPECT_EQ(counts.textureBind, 1);
            EXPECT_EQ(counts.meshBind, c.meshBind);
            EXPECT_EQ(counts.batchArrays, c.batchArrays);
            EXPECT_EQ(counts.colour, c.colour);
            EXPECT_EQ(counts.textureDisable, 0);
            EXPECT_EQ(counts.meshUnbind, 0);
            EXPECT_EQ(counts.depthTest, 1);
            // Viewport, blend function and blending carry over to later frames.
            EXPECT_EQ(counts.viewport, frame == 0 ? 1 : 0);
            EXPECT_EQ(counts.blendFunction, frame == 0 ? 1 : 0);
            EXPECT_EQ(counts.blending, frame == 0 ? 1 : 0);
            EXPECT_EQ(fresh.drawCounts().itemDraws, c.itemDraws);
            EXPECT_EQ(fresh.drawCounts().batchDraws, c.batchDraws);
            EXPECT_EQ(fresh.drawCounts().batchedItems, c.batchDraws * 1000);
        }
        EXPECT_PIXEL(centre(), 255, 255, 255, 255);
    }
}

// Draws a quad of its own through the item's matrix in a fixed colour, and
// leaves the state as it found it (colour (0, 0, 0, 0)).
class QuadCustomRenderer : public engine::CustomRenderer {
public:
    void render(const RenderItem& item) override {
        glMatrixMode(GL_MODELVIEW);
        glLoadTransposeMatrixf(item.matrix.m);
        glColor4f(0.9f, 0.4f, 0.1f, 0.8f);
        glBegin(GL_TRIANGLES);
        glVertex3f(-6, -6, 0);
        glVertex3f(6, -6, 0);
        glVertex3f(6, 6, 0);
        glEnd();
        glColor4f(0, 0, 0, 0);
    }
};

// A 4 x 4 picture with every pixel different, partly transparent.
std::unique_ptr<engine::ActorTexture> checkerTexture() {
    const engine::URI uri("test://checker");
    if (engine::Textures::get().isCached(uri)) return engine::Textures::get().getTexture(uri);
    engine::Image image;
    image.resize(Vector2<int>(4, 4), 32);
    for (int i = 0; i < 16; ++i) {
        uint8_t* p = image.getData() + 4 * i;
        p[0] = uint8_t(i * 16);
        p[1] = uint8_t(255 - i * 12);
        p[2] = uint8_t((i % 3) * 120);
        p[3] = uint8_t(i % 4 == 0 ? 0 : 255 - i * 8);
    }
    return engine::Textures::get().createTexture(uri, image);
}

// Pixels of two pictures of the same size that differ by more than the
// readback tolerance in some channel.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int different = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        bool same = true;
        for (size_t c = 0; c < 4; ++c)
            same = same && std::abs(int(a[i + c]) - int(b[i + c])) <= 4;
        different += same ? 0 : 1;
    }
    return different;
}

// The same mixed scene drawn with runs and item by item gives the same
// picture: opaque and blended items, three textures and none, colours and
// alpha, rotations and sizes, a custom renderer among the sprites, hidden
// actors (one with a visible child), a NaN depth and zero alpha; with depth
// and without, orthographic and perspective.
TEST_F(RendererTest, RunsDrawTheSamePictureAsItemByItem) {
    QuadCustomRenderer custom;
    for (int variant = 0; variant < 4; ++variant) {
        const bool depthOn = variant % 2 == 1;
        const bool perspective = variant >= 2;
        SCOPED_TRACE(testing::Message() << "depth " << depthOn << " perspective " << perspective);
        game = makeGame();
        game->clear_depth_on = depthOn;
        const float z0 = perspective ? -30.0f : 0.0f;
        if (perspective) {
            auto* cam = camera<engine::PerspectiveCamera>(game->getScene(), V2(0, 0), V2(64, 64));
            cam->fov = 1.2f;
            cam->clipping_planes = V2(1, 100);
            game->scene_camera = cam;
        }
        std::mt19937 random(5);
        auto coordinate = [&](int range) { return float(int(random() % (2 * range + 1)) - range); };
        for (int i = 0; i < 60; ++i) {
            const Colour colour(float(random() % 5) / 4, float(random() % 5) / 4,
                                float(random() % 5) / 4, i % 7 == 3 ? 0.0f : float(random() % 4 + 1) / 4);
            SpriteActor* s = sprite(game->getScene(), colour,
                                    V3(coordinate(28), coordinate(28), z0 + coordinate(3) * 0.5f),
                                    V2(float(random() % 20 + 4), float(random() % 20 + 4)),
                                    i % 3 == 0);
            s->setRotationDegrees(V3(0, 0, float(random() % 360)));
            if (i % 4 == 1) s->setTexture(checkerTexture());
            if (i % 4 == 2) s->setTexture(otherTexture());
            if (i % 11 == 5) s->setTexture(std::unique_ptr<engine::ActorTexture>());
            if (i % 13 == 4) s->setHidden(true);
            if (i % 17 == 8) {
                s->setHidden(true);
                sprite(s, Colour(0.2f, 0.9f, 0.6f, 0.7f), V3(3, 2, 0.25f), V2(10, 6));
            }
            if (i == 20 || i == 41) {
                auto* actor = game->spawn(new ActorBase(), engine::SpawnInfo(V3(
                    coordinate(20), coordinate(20), z0 + coordinate(3) * 0.5f)));
                actor->custom_renderer = &custom;
            }
        }
        sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, kNaN), V2(40, 40));
        sprite(game->getScene(), Colour(0, 0, 1, 0.5f), V3(5, 5, z0 + kNaN), V2(30, 30), true);

        std::vector<uint8_t> pictures[2];
        int64_t draws[2] = {0, 0};
        for (int batching = 0; batching < 2; ++batching) {
            Renderer::DrawCounts counts;
            pictures[batching] = picture(batching == 1, &counts);
            draws[batching] = counts.itemDraws + counts.batchDraws;
        }
        EXPECT_LT(draws[1], draws[0]);
        EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0);
        int coloured = 0;
        for (size_t i = 0; i < pictures[0].size(); i += 4)
            coloured += pictures[0][i] + pictures[0][i + 1] + pictures[0][i + 2] > 0 ? 1 : 0;
        EXPECT_GT(coloured, 64 * 64 / 2); // the scene covers most of the frame
    }
}

// Items of one run showing different small meshes, in rows of one mesh and
// alternating, each draw their own mesh: runs give the picture of the items
// drawn one by one.
TEST_F(RendererTest, RunsOfSeveralMeshesDrawEachItemsOwnMesh) {
    // A triangle over the left half of the unit quad, and a smaller square.
    engine::StaticMeshData triangle, square;
    auto vertex = [](float x, float y) {
        return engine::StaticMeshVertex{V3(x, y, 0), V3(0, 0, 1), V2(x + 0.5f, y + 0.5f)};
    };
    triangle.vertices = {vertex(-0.5f, -0.5f), vertex(0, -0.5f), vertex(-0.5f, 0.5f)};
    triangle.indices = {0, 1, 2};
    square.vertices = {vertex(-0.25f, -0.25f), vertex(0.25f, -0.25f), vertex(0.25f, 0.25f),
                       vertex(-0.25f, 0.25f)};
    square.indices = {0, 1, 2, 0, 2, 3};
    // And a fan of more vertices than a run takes from a mesh: drawn by
    // itself, with its own buffers bound, between runs.
    engine::StaticMeshData fan;
    fan.vertices.push_back(vertex(0, 0));
    for (int k = 0; k < 24; ++k) {
        const float angle = float(k) * 6.2831853f / 24;
        fan.vertices.push_back(vertex(0.5f * std::cos(angle), 0.5f * std::sin(angle)));
        fan.indices.insert(fan.indices.end(),
                           {0, uint16_t(k + 1), uint16_t(k == 23 ? 1 : k + 2)});
    }
    ASSERT_GT(fan.vertices.size(), engine::StaticMesh::kBatchableVertices);
    const std::shared_ptr<engine::ActorMesh> meshes[] = {
        engine::StaticMesh::create(engine::URI("test://triangle"), triangle),
        engine::StaticMesh::create(engine::URI("test://square"), square),
        engine::StaticMesh::create(engine::URI("test://fan"), fan)};
    for (const auto& mesh : meshes)
        ASSERT_NE(mesh, nullptr);
    std::mt19937 random(11);
    for (int i = 0; i < 48; ++i) {
        SpriteActor* s =
            sprite(game->getScene(), Colour(float(i % 3) / 2, float(i % 5) / 4, 1, 0.75f),
                   V3(float(int(random() % 49) - 24), float(int(random() % 49) - 24), 0),
                   V2(float(random() % 16 + 8), float(random() % 16 + 8)));
        // Rows of one mesh first, then a mesh per item in turn (the quad
        // stays on every third); a fan now and then.
        const int pick = i < 24 ? (i / 8) % 3 : i % 3;
        if (i % 10 == 7)
            s->setMesh(meshes[2]);
        else if (pick < 2)
            s->setMesh(meshes[pick]);
    }
    Renderer::DrawCounts batched;
    const std::vector<uint8_t> itemByItem = picture(false);
    EXPECT_EQ(differingPixels(itemByItem, picture(true, &batched)), 0);
    EXPECT_GT(batched.batchedItems, 40);
    EXPECT_EQ(batched.itemDraws, 5); // the fans
}

// Small meshes for the tests of runs: a fan of more vertices than a run
// takes from a mesh (drawn by itself), and an octagon (a run's mesh, of
// more vertices than a quad).
std::shared_ptr<engine::ActorMesh> fanMesh() {
    engine::StaticMeshData fan;
    fan.vertices.push_back(engine::StaticMeshVertex{V3(0, 0, 0), V3(0, 0, 1), V2(0.5f, 0.5f)});
    for (int k = 0; k < 24; ++k) {
        const float angle = float(k) * 6.2831853f / 24;
        const float x = 0.5f * std::cos(angle), y = 0.5f * std::sin(angle);
        fan.vertices.push_back(
            engine::StaticMeshVertex{V3(x, y, 0), V3(0, 0, 1), V2(x + 0.5f, y + 0.5f)});
        fan.indices.insert(fan.indices.end(), {0, uint16_t(k + 1), uint16_t(k == 23 ? 1 : k + 2)});
    }
    return engine::StaticMesh::create(engine::URI("test://fan"), fan);
}

std::shared_ptr<engine::ActorMesh> octagonMesh() {
    engine::StaticMeshData octagon;
    for (int k = 0; k < 8; ++k) {
        const float angle = float(k) * 6.2831853f / 8;
        const float x = 0.5f * std::cos(angle), y = 0.5f * std::sin(angle);
        octagon.vertices.push_back(
            engine::StaticMeshVertex{V3(x, y, 0), V3(0, 0, 1), V2(x + 0.5f, y + 0.5f)});
        if (k >= 2)
            octagon.indices.insert(octagon.indices.end(), {0, uint16_t(k - 1), uint16_t(k)});
    }
    return engine::StaticMesh::create(engine::URI("test://octagon"), octagon);
}

// A run longer than a piece is drawn in pieces, in order: translucent
// sprites of one texture piled on each other give the picture they give
// one by one, whether each has a colour of its own (read from the
// vertices) or all share one (the current colour, sent once per piece at
// most and no colour array read); in a first frame and in a next one where
// every sprite has moved (no piece shows an earlier piece's vertices); and
// with octagons, whose runs outgrow the arrays a run of quads fills.
TEST_F(RendererTest, LongRunsAreDrawnInPiecesInOrder) {
    const int64_t count = 2 * Renderer::kMaxRunItems + 5;
    const std::shared_ptr<engine::ActorMesh> octagon = octagonMesh();
    ASSERT_NE(octagon, nullptr);
    for (int variant = 0; variant < 3; ++variant) {
        const bool oneColour = variant == 1, octagons = variant == 2;
        SCOPED_TRACE(testing::Message() << "one colour " << oneColour << " octagons " << octagons);
        game = makeGame();
        std::mt19937 random(3);
        for (int64_t i = 0; i < count; ++i) {
            const Colour own(float(random() % 5) / 4, float(random() % 5) / 4,
                             float(random() % 5) / 4, 0.5f);
            SpriteActor* s =
                sprite(game->getScene(), oneColour ? Colour(0.8f, 0.3f, 0.6f, 0.4f) : own,
                       V3(float(int(random() % 41) - 20), float(int(random() % 41) - 20), 0),
                       V2(12, 12));
            if (octagons) s->setMesh(octagon);
        }
        auto moveAll = [this](float dx) {
            for (int k = 0; k < game->getScene()->getNumOwned(); ++k) {
                ActorBase* a = game->getScene()->getOwned(k);
                if (engine::isKindOf<SpriteActor>(a)) a->location.x += dx;
            }
        };
        // Item by item, then runs; two frames each.
        std::vector<uint8_t> pictures[2][2];
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(testing::Message() << "batching " << way);
            Renderer fresh;
            fresh.setBatching(way == 1);
            for (int frame = 0; frame < 2; ++frame) {
                fresh.resetDrawCounts();
                fresh.stateCache().resetCounts();
                fresh.render(*game);
                pictures[way][frame] = gl.readPixels();
                if (way > 0) {
                    EXPECT_EQ(fresh.drawCounts().batchDraws, 3);
                    EXPECT_EQ(fresh.drawCounts().batchedItems, count);
                    EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), oneColour ? GL_FALSE : GL_TRUE);
                    EXPECT_EQ(fresh.stateCache().counts().colour, oneColour ? 1 : 0);
                }
                moveAll(frame == 0 ? 7.0f : -7.0f);
            }
        }
        EXPECT_GT(differingPixels(pictures[0][0], pictures[0][1]), 100); // it moved
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            EXPECT_EQ(differingPixels(pictures[0][frame], pictures[1][frame]), 0);
        }
    }
}

// A run drawn from a list made ready while walking spans at most
// kMaxRunSlots places of the list, the items of alpha 0 between its own
// included: two visible sprites with that many less one such items between
// them share a run; with one more they take two.
TEST_F(RendererTest, RunsFromAListMadeReadyWhileWalkingSpanAtMostTheirIndicesReach) {
    const size_t gaps[] = {Renderer::kMaxRunSlots - 2, Renderer::kMaxRunSlots - 1};
    for (const size_t gap : gaps) {
        SCOPED_TRACE(testing::Message() << gap << " items of alpha 0 between");
        game = makeGame();
        game->getSceneCamera()->location.z = -5;
        sprite(game->getScene(), Colour(1, 0, 0, 1), V3(-20, 0, 1), V2(16, 16));
        for (size_t i = 0; i < gap; ++i)
            sprite(game->getScene(), Colour(1, 1, 1, 0), V3(0, 0, 2), V2(16, 16));
        sprite(game->getScene(), Colour(0, 0, 1, 1), V3(20, 0, 3), V2(16, 16));
        Renderer batched;
        batched.render(*game);
        batched.resetDrawCounts();
        batched.render(*game);
        const Renderer::DrawCounts& counts = batched.drawCounts();
        EXPECT_EQ(counts.listsBuiltWhileCollecting, 1);
        EXPECT_EQ(counts.batchedItems, 2);
        EXPECT_EQ(counts.batchDraws, gap + 1 < Renderer::kMaxRunSlots ? 1 : 2);
    }
}

// A list is made ready to draw while the tree is walked, on the guess that
// it comes in the order the pass drew in the frame before (or, the first
// time, in the order collected); it is drawn from that when the guess holds
// and sorted and drawn item by item as usual when it does not. Either way
// each frame is the picture the items give one by one. Every sprite moves
// between frames (their depths stay), so each frame's vertices are new.
// The number of lists drawn from the walk, frame by frame (-1: either),
// shows which way each frame went.
TEST_F(RendererTest, ListsMadeReadyWhileWalkingDrawTheSamePictureAsItemByItem) {
    QuadCustomRenderer custom;
    const std::shared_ptr<engine::ActorMesh> fan = fanMesh(), octagon = octagonMesh();
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(octagon, nullptr);
    enum class Scene {
        InOrder,       // depths rising in tree order, with every kind of item
        Reversed,      // depths falling in tree order
        MixedTextures, // two textures in turn at one depth
        DepthOn,       // solid and translucent actors with depth on
        Custom,        // a custom renderer among the sprites
        Octagons,      // meshes of more vertices than a quad
        Long,          // more items than a run takes
        Reordered,     // depths falling, two sprites swap depths in the last frame
    };
    struct Case {
        const char* name;
        Scene scene;
        int built[3];
    };
    const Case cases[] = {
        {"in order", Scene::InOrder, {1, 1, 1}},
        {"reversed", Scene::Reversed, {0, 1, 1}},
        {"mixed textures", Scene::MixedTextures, {0, 1, 1}},
        {"depth on", Scene::DepthOn, {-1, 2, 2}},
        {"custom renderer", Scene::Custom, {0, 0, 0}},
        {"octagons", Scene::Octagons, {0, 0, 0}},
        {"long", Scene::Long, {1, 1, 1}},
        {"reordered", Scene::Reordered, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = makeGame();
        game->clear_depth_on = c.scene == Scene::DepthOn;
        // The root's item comes last in the walk; the camera's first. With
        // the camera at -5, both are where a rising order puts them, and the
        // sprites between them.
        game->getSceneCamera()->location.z = -5;
        const int count = c.scene == Scene::Long ? int(2 * Renderer::kMaxRunItems + 5) : 60;
        std::mt19937 random(9);
        auto coordinate = [&](int range) { return float(int(random() % (2 * range + 1)) - range); };
        std::vector<SpriteActor*> sprites;
        int zeroAlpha = 0;
        for (int i = 0; i < count; ++i) {
            // Depths between the camera's and the root's, rising or falling.
            const bool falling = c.scene == Scene::Reversed || c.scene == Scene::Reordered;
            float z = -5 + 4.0f / float(count) * float(falling ? count - i : i + 1);
            if (c.scene == Scene::MixedTextures) z = -4;
            if (i % 7 == 3) ++zeroAlpha;
            const Colour colour(float(random() % 5) / 4, float(random() % 5) / 4,
                                float(random() % 5) / 4,
                                i % 7 == 3 ? 0.0f : float(random() % 4 + 1) / 4);
            SpriteActor* s = sprite(game->getScene(), colour, V3(coordinate(24), coordinate(24), z),
                                    V2(float(random() % 16 + 4), float(random() % 16 + 4)),
                                    c.scene == Scene::DepthOn && i % 3 == 0);
            s->setRotationDegrees(V3(0, 0, float(random() % 360)));
            sprites.push_back(s);
            if ((c.scene != Scene::Long && i % 4 == 1) ||
                (c.scene == Scene::MixedTextures && i % 2 == 1))
                s->setTexture(checkerTexture());
            if (c.scene == Scene::Octagons) s->setMesh(octagon);
            if (c.scene != Scene::InOrder) continue;
            if (i % 13 == 4) s->setHidden(true);
            if (i % 17 == 8) {
                // Drawn before its hidden owner, just below it.
                s->setHidden(true);
                sprite(s, Colour(0.2f, 0.9f, 0.6f, 0.7f), V3(3, 2, -0.002f), V2(0.5f, 0.5f));
            }
            if (i % 10 == 7) s->setMesh(fan);
        }
        if (c.scene == Scene::Reversed)
            sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, kNaN), V2(40, 40));
        if (c.scene == Scene::Custom) {
            auto* actor = new ActorBase();
            game->getScene()->spawn(actor, engine::SpawnInfo(V3(2, 2, -4.5f)));
            actor->custom_renderer = &custom;
            sprite(game->getScene(), Colour(0, 0, 1, 0.5f), V3(0, 0, -4.4f), V2(30, 30));
        }

        // A renderer trusts its cache of the blending state, and a new one
        // takes GL's initial state for it: each of the two draws its first
        // frame with blending as GL starts; both leave it on after a frame.
        glDisable(GL_BLEND);
        Renderer oneByOne;
        oneByOne.setBatching(false);
        oneByOne.render(*game);
        glDisable(GL_BLEND);
        Renderer batched;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            for (SpriteActor* s : sprites)
                s->location.x += 3;
            if (c.scene == Scene::Reordered && frame == 2)
                std::swap(sprites[10]->location.z, sprites[40]->location.z);
            batched.resetDrawCounts();
            batched.render(*game);
            const std::vector<uint8_t> runs = gl.readPixels();
            oneByOne.render(*game);
            EXPECT_EQ(differingPixels(gl.readPixels(), runs), 0);
            const Renderer::DrawCounts& counts = batched.drawCounts();
            if (c.built[frame] >= 0) {
                EXPECT_EQ(counts.listsBuiltWhileCollecting, c.built[frame]);
            }
            if (c.scene == Scene::Long) {
                // Runs of kMaxRunItems items, as item by item: the items of
                // alpha 0 between take no place in them.
                const int64_t drawn = count - zeroAlpha;
                EXPECT_EQ(counts.batchDraws,
                          (drawn + Renderer::kMaxRunItems - 1) / Renderer::kMaxRunItems);
                EXPECT_EQ(counts.batchedItems, drawn);
            }
            if (c.scene == Scene::InOrder) {
                EXPECT_EQ(counts.itemDraws, 5); // the fans neither hidden nor of alpha 0
            }
        }
    }
}

// Sprites alternate between two textures in the tree; the sort groups them
// unless distinct depths decide the order first.
TEST_F(RendererTest, SortingGroupsItemsByTextureToSaveBinds) {
    struct Case {
        const char* name;
        bool depthOn, solid, distinctZ;
        int64_t binds;
    };
    const Case cases[] = {
        {"opaque list", true, true, false, 2},
        {"blended ties", false, false, false, 2},
        {"blended by depth", false, false, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = makeGame();
        game->clear_depth_on = c.depthOn;
        for (int i = 0; i < 100; ++i) {
            const float z = c.distinctZ ? float(i) * 0.05f : 0.0f;
            SpriteActor* s =
                sprite(game->getScene(), Colour(1, 1, 1, 1), V3(0, 0, z), V2(2, 2), c.solid);
            if (i % 2) s->setTexture(otherTexture());
        }
        renderer.stateCache().resetCounts();
        renderer.render(*game);
        EXPECT_EQ(renderer.stateCache().counts().textureBind, c.binds);
    }
}

// One actor at a NaN location among many: the frame draws the others.
TEST_F(RendererTest, NaNLocationDoesNotBreakTheFrame) {
    for (bool orthographic : {true, false}) {
        SCOPED_TRACE(orthographic);
        game = makeGame();
        if (!orthographic) {
            auto* perspective =
                camera<engine::PerspectiveCamera>(game->getScene(), V2(0, 0), V2(64, 64));
            perspective->fov = 1.0f;
            perspective->clipping_planes = V2(1, 100);
            game->scene_camera = perspective;
        }
        const float z = orthographic ? 0.0f : -20.0f;
        std::mt19937 random(7);
        for (int i = 0; i < 100; ++i)
            sprite(game->getScene(), Colour(0, 1, 0, 1),
                   V3(float(random() % 9) - 4, float(random() % 9) - 4, z + float(random() % 5)),
                   V2(2, 2));
        sprite(game->getScene(), Colour(1, 0, 0, 1), V3(kNaN, kNaN, kNaN), V2(64, 64));
        sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, kInf), V2(64, 64));
        sprite(game->getScene(), Colour(0, 1, 0, 1), V3(0, 0, z), V2(64, 64));
        renderer.render(*game);
        EXPECT_PIXEL(centre(), 0, 255, 0, 255);
    }
}

// Depth testing follows each game's own switch: a game without depth draws
// over the depth an earlier game left in the buffer.
TEST_F(RendererTest, DepthStateDoesNotLeakIntoAGameWithoutDepth) {
    game->clear_depth_on = true;
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, -5), V2(64, 64), true);
    std::unique_ptr<Game> flat = makeGame();
    sprite(flat->getScene(), Colour(0, 1, 0, 1), V3(0, 0, 5), V2(16, 16));

    renderer.render(*game);
    EXPECT_PIXEL(centre(), 255, 0, 0, 255);
    renderer.render(*flat);
    EXPECT_PIXEL(centre(), 0, 255, 0, 255);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    renderer.render(*game);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_PIXEL(centre(), 255, 0, 0, 255);
    flat.reset();
}

TEST_F(RendererTest, DepthTestHidesWhatIsBehindASolidActor) {
    game->clear_depth_on = true;
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, -5), V2(16, 16), true);
    sprite(game->getScene(), Colour(0, 1, 0, 1), V3(0, 0, 5), V2(64, 64), true);
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 255, 0, 0, 255);
    EXPECT_PIXEL(at(3, 3), 0, 255, 0, 255);
}

TEST_F(RendererTest, ViewportIsTruncatedAndSentOnlyWhenItChanges) {
    struct Case {
        V2 offset, size;
        GLint expected[4];
        int64_t sent;
    };
    const Case cases[] = {
        {V2(10.9f, 5.5f), V2(20.7f, 30.2f), {10, 5, 20, 30}, 1},
        {V2(10.9f, 5.5f), V2(20.7f, 30.2f), {10, 5, 20, 30}, 0},
        {V2(-3.7f, 0), V2(64, 64), {-3, 0, 64, 64}, 1},
        {V2(kNaN, 1e20f), V2(64, 64), {0, 0, 64, 64}, 1},
    };
    auto* sceneCamera = game->getSceneCamera();
    for (const Case& c : cases) {
        sceneCamera->viewport_offset = c.offset;
        sceneCamera->viewport_size = c.size;
        renderer.stateCache().resetCounts();
        renderer.render(*game);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.expected[i]) << i;
        EXPECT_EQ(renderer.stateCache().counts().viewport, c.sent);
    }
}

TEST_F(RendererTest, PurgedCameraIsSkippedAndTheWindowPassStillRuns) {
    sprite(game->getScene(), Colour(1, 0, 0, 1), V3(0, 0, 0));
    game->window_camera = camera<OrthographicCamera>(game->getWindow(), V2(0, 0), V2(64, 64));
    sprite(game->getWindow(), Colour(0, 0, 1, 1), V3(20, 20, 0), V2(8, 8));
    game->getSceneCamera()->destroy();
    game->removeDestroyedActors();
    ASSERT_EQ(game->getSceneCamera(), nullptr);
    renderer.render(*game);
    EXPECT_PIXEL(centre(), 0, 0, 0, 255);
    EXPECT_PIXEL(at(52, 52), 0, 0, 255, 255);
}

// Collect without GL: the window actor's items and the order of the lists.
TEST(RendererCollectTest, ItemsFollowTheirSubtreesAndGoToTheListOfTheirKind) {
    ActorBase root;
    auto* a = root.spawn(new ActorBase());
    auto* b = a->spawn(new ActorBase());
    auto* c = root.spawn(new ActorBase());
    c->solid = true;
    auto* hidden = root.spawn(new ActorBase());
    hidden->setHiddenRecursive(true);
    hidden->spawn(new ActorBase());
    std::vector<RenderItem> opaque, blended;
    const Matrix4<float> identity = Matrix4<float>::createIdentity();
    Renderer::collect(true, nullptr, &root, opaque, blended, identity, Colour(1, 1, 1, 1));
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0].actor, c);
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_EQ(blended[0].actor, b);
    EXPECT_EQ(blended[1].actor, a);
    EXPECT_EQ(blended[2].actor, &root);
    ActorBase::deleteOwnedTree(&root);
}

// An item's matrix is the parent matrix times each local matrix down the
// chain, times Scale(size x, size y, 1) for a sprite, element for element as
// the matrix products make it (compared as floats, so a zero's sign aside,
// NaN matching NaN): for actors turning about z alone or not, with parents
// affine or projective, and with values whose products overflow or are NaN.
// A sprite that owns an actor is scaled; the owned actor builds on the
// unscaled matrix.
TEST(RendererCollectTest, ItemMatricesAreTheProductsOfTheChainsMatrices) {
    const float big = 3e30f;
    struct Transform {
        V3 location, rotation, scale;
        V2 size;
    };
    const Transform transforms[] = {
        {V3(3.5f, -2.25f, 0.5f), V3(0, 0, 0.7f), V3(2, 0.5f, 1.5f), V2(32, 16)},
        {V3(-120.0f, 80.5f, 0), V3(0, 0, -2.9f), V3(1, 1, 1), V2(32, 32)},
        {V3(7, 9, -1), V3(0, 0, 0), V3(1, 1, 1), V2(10, 20)},
        {V3(7, 9, -1), V3(0, 0, -0.0f), V3(-1, 3, 0), V2(0, -4)},
        {V3(1, 2, 3), V3(0.3f, 0, 1.1f), V3(1, 2, 1), V2(5, 6)},
        {V3(1, 2, 3), V3(0, -0.4f, 0), V3(1, 1, 1), V2(5, 6)},
        {V3(big, -big, 0), V3(0, 0, 0.2f), V3(1, 1, 1), V2(big, 1)},
        {V3(0, 0, 0), V3(0, 0, 0.2f), V3(big, big, 1), V2(big, big)},
        {V3(kInf, 0, 0), V3(0, 0, 0), V3(1, 1, 1), V2(1, 1)},
        {V3(0, 0, 0), V3(0, 0, kNaN), V3(1, 1, 1), V2(1, 1)},
        {V3(1, 1, 0), V3(0, 0, 1), V3(1, 1, 1), V2(kInf, 0)},
    };
    Matrix4<float> projective = Matrix4<float>::createPerspective(60.0f, 1.5f, 0.5f, 100.0f);
    Matrix4<float> nanParent = Matrix4<float>::createIdentity();
    nanParent.m[1] = kNaN;
    const Matrix4<float> parents[] = {
        Matrix4<float>::createIdentity(),
        Matrix4<float>::createScale(0.0025f, 0.0033f, -0.1f) *
            Matrix4<float>::createTranslate(-3, 4, 0) * Matrix4<float>::createRotateZ(0.25f),
        projective * Matrix4<float>::createTranslate(0, 0, -20) *
            Matrix4<float>::createRotateX(0.4f),
        Matrix4<float>::createScale(big, big, 1),
        nanParent,
    };
    // Equal as floats, or NaN in both.
    auto same = [](const Matrix4<float>& a, const Matrix4<float>& b) {
        for (int i = 0; i < 16; ++i)
            if (!(a.m[i] == b.m[i] || (std::isnan(a.m[i]) && std::isnan(b.m[i])))) return false;
        return true;
    };
    for (size_t p = 0; p < std::size(parents); ++p) {
        for (size_t t = 0; t < std::size(transforms); ++t) {
            const Transform& tf = transforms[t];
            ActorBase root;
            root.location = V3(0.5f, -1.5f, 0);
            root.rotation = V3(0, 0, 0.125f);
            auto* sprite = static_cast<SpriteActor*>(root.spawn(new SpriteActor()));
            auto* leafSprite = static_cast<SpriteActor*>(root.spawn(new SpriteActor()));
            auto* plain = root.spawn(new ActorBase());
            auto* owned = sprite->spawn(new ActorBase());
            for (ActorBase* actor : {static_cast<ActorBase*>(sprite),
                                     static_cast<ActorBase*>(leafSprite), plain, owned}) {
                actor->location = tf.location;
                actor->rotation = tf.rotation;
                actor->scale = tf.scale;
            }
            sprite->size = tf.size;
            leafSprite->size = tf.size;
            std::vector<RenderItem> opaque, blended;
            Renderer::collect(false, nullptr, &root, opaque, blended, parents[p],
                              Colour(1, 1, 1, 1));
            const Matrix4<float> rootMatrix = parents[p] * root.getLocalToOwnerMx();
            const Matrix4<float> spriteMatrix = rootMatrix * sprite->getLocalToOwnerMx();
            const Matrix4<float> sized =
                spriteMatrix * Matrix4<float>::createScale(tf.size.x, tf.size.y, 1);
            const Matrix4<float> expected[] = {
                spriteMatrix * owned->getLocalToOwnerMx(), sized, sized,
                rootMatrix * plain->getLocalToOwnerMx(),
                rootMatrix,
            };
            ASSERT_EQ(blended.size(), std::size(expected));
            for (size_t i = 0; i < std::size(expected); ++i)
                EXPECT_TRUE(same(blended[i].matrix, expected[i]))
                    << "parent " << p << ", transform " << t << ", item " << i;
            ActorBase::deleteOwnedTree(&root);
        }
    }
}

TEST(RendererCollectTest, DeepChainIsWalkedWithoutRecursion) {
    // Built from the tip up: each link is then checked in constant time.
    auto* tip = new ActorBase();
    ActorBase* top = tip;
    for (int i = 0; i < 100000; ++i) {
        auto* above = new ActorBase();
        top->setOwner(above);
        top = above;
    }
    ActorBase root;
    root.spawn(top);
    std::vector<RenderItem> opaque, blended;
    Renderer::collect(false, nullptr, &root, opaque, blended, Matrix4<float>::createIdentity(),
                      Colour(1, 1, 1, 1));
    EXPECT_EQ(blended.size(), 100002u);
    EXPECT_EQ(blended.front().actor, tip);
    ActorBase::deleteOwnedTree(&root);
}

// The three orders stay strict weak orders with NaN and infinite keys: no
// item before itself, never both ways, and "neither before the other" is
// transitive. Checked over every pair and triple of a small mixed set.
TEST(RendererSortTest, OrdersStayStrictWeakWithNaNAndInfinities) {
    const float values[] = {kNaN, -kNaN, kInf, -kInf, 0.0f, -0.0f, 1.0f, 1.0f, -2.0f, kNaN};
    std::vector<std::unique_ptr<ActorBase>> actors;
    std::vector<RenderItem> items;
    for (float v : values) {
        actors.push_back(std::make_unique<ActorBase>());
        RenderItem item;
        item.actor = actors.back().get();
        item.matrix = Matrix4<float>::createTranslate(v, 0, v);
        items.push_back(item);
    }
    using Compare = bool (*)(const RenderItem&, const RenderItem&);
    const Compare orders[] = {Renderer::compareByTexture, Renderer::compareByDepth,
                              Renderer::compareByDistance};
    for (Compare less : orders) {
        auto equivalent = [&](const RenderItem& x, const RenderItem& y) {
            return !less(x, y) && !less(y, x);
        };
        for (const RenderItem& a : items) {
            EXPECT_FALSE(less(a, a));
            for (const RenderItem& b : items) {
                EXPECT_FALSE(less(a, b) && less(b, a));
                for (const RenderItem& c : items) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c));
                    }
                    if (equivalent(a, b) && equivalent(b, c)) {
                        EXPECT_TRUE(equivalent(a, c));
                    }
                }
            }
        }
    }
}

TEST(RendererSortTest, NaNDepthSortsAsTheFarthestKey) {
    std::vector<std::unique_ptr<ActorBase>> actors;
    std::vector<RenderItem> blended, none;
    std::mt19937 random(3);
    for (int i = 0; i < 100; ++i) {
        actors.push_back(std::make_unique<ActorBase>());
        RenderItem item;
        item.actor = actors.back().get();
        const float z = i == 50 ? kNaN : float(random() % 1000) * 0.01f;
        item.matrix = Matrix4<float>::createTranslate(0, 0, z);
        blended.push_back(item);
    }
    OrthographicCamera ortho;
    Renderer::sortItems(false, &ortho, none, blended);
    EXPECT_TRUE(std::isnan(blended.back().matrix.m[11]));
    EXPECT_TRUE(std::is_sorted(blended.begin(), blended.end(), Renderer::compareByDepth));
    engine::PerspectiveCamera perspective;
    Renderer::sortItems(false, &perspective, none, blended);
    EXPECT_TRUE(std::isnan(blended.front().matrix.m[11]));
    EXPECT_TRUE(std::is_sorted(blended.begin(), blended.end(), Renderer::compareByDistance));
}

// sortItems gives exactly what std::sort with each order gives, on lists
// full of ties (few keys, few textures), signed zeros, infinities and NaN,
// lengths around the sizes where sorting algorithms switch strategy; with
// few textures and with many, and on lists given shuffled, already in
// order, and in reverse order.
TEST(RendererSortTest, SortedListsAreThoseOfTheComparators) {
    const float keys[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 1.0f, -2.5f, 3e-38f, -1e30f, 7.0f};
    const int textureSlots[200] = {};
    OrthographicCamera ortho;
    engine::PerspectiveCamera perspective;
    std::mt19937 random(17);
    enum class Given { Shuffled, InOrder, Reversed };
    for (size_t count : {size_t(2), size_t(15), size_t(16), size_t(17), size_t(300), size_t(3000)})
    for (int spread : {1, 3, 10})
    for (size_t textureCount : {size_t(3), size_t(200)})
    for (Given given : {Given::Shuffled, Given::InOrder, Given::Reversed}) {
        SCOPED_TRACE(testing::Message() << count << " items, " << spread << " keys, "
                                        << textureCount << " textures, given " << int(given));
        // No texture, then distinct addresses in both orders of slots.
        std::vector<const engine::Texture*> textures = {nullptr};
        for (size_t t = 1; t < textureCount; ++t)
            textures.push_back(reinterpret_cast<const engine::Texture*>(
                &textureSlots[t % 2 ? t : textureCount - t]));
        std::vector<std::unique_ptr<ActorBase>> actors;
        std::vector<RenderItem> items;
        for (size_t i = 0; i < count; ++i) {
            actors.push_back(std::make_unique<ActorBase>());
            RenderItem item;
            item.actor = actors.back().get();
            const float x = keys[random() % spread], z = keys[random() % spread];
            item.matrix = Matrix4<float>::createTranslate(x, 0, z);
            item.texture = textures[random() % textures.size()];
            items.push_back(item);
        }
        auto actorsOf = [](const std::vector<RenderItem>& list) {
            std::vector<const ActorBase*> out;
            for (const RenderItem& item : list)
                out.push_back(item.actor);
            return out;
        };
        // Each order's input: the items as made, or sorted by that order
        // (forwards or backwards) first.
        auto given_ = [&](bool (*order)(const RenderItem&, const RenderItem&)) {
            std::vector<RenderItem> list = items;
            if (given != Given::Shuffled) std::sort(list.begin(), list.end(), order);
            if (given == Given::Reversed) std::reverse(list.begin(), list.end());
            return list;
        };
        // Opaque by texture, blended by depth.
        std::vector<RenderItem> byTexture = items, byDepth = items, byDistance = items;
        std::sort(byTexture.begin(), byTexture.end(), Renderer::compareByTexture);
        std::sort(byDepth.begin(), byDepth.end(), Renderer::compareByDepth);
        std::sort(byDistance.begin(), byDistance.end(), Renderer::compareByDistance);
        std::vector<RenderItem> opaque = given_(Renderer::compareByTexture);
        std::vector<RenderItem> blended = given_(Renderer::compareByDepth);
        Renderer::sortItems(true, &ortho, opaque, blended);
        EXPECT_EQ(actorsOf(opaque), actorsOf(byTexture));
        EXPECT_EQ(actorsOf(blended), actorsOf(byDepth));
        blended = given_(Renderer::compareByDistance);
        Renderer::sortItems(false, &perspective, opaque, blended);
        EXPECT_EQ(actorsOf(blended), actorsOf(byDistance));
        EXPECT_EQ(actorsOf(opaque), actorsOf(byTexture)); // untouched without depth
    }
}

TEST(RendererSortTest, ItemsWithoutAnActorAreNeverBeforeAnything) {
    ActorBase actor;
    RenderItem with, without;
    with.actor = &actor;
    for (auto less :
         {Renderer::compareByTexture, Renderer::compareByDepth, Renderer::compareByDistance}) {
        EXPECT_FALSE(less(with, without));
        EXPECT_FALSE(less(without, with));
    }
}

} // namespace
