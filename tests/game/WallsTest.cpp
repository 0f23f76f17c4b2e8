// The scrolling walls: the offset follows fmod with the dividend's sign,
// the two mirrored quads span the rectangle's side edges with V scaled to
// the tiles along the height, and nothing moves or is rebuilt without a
// texture or with sizes the layout cannot divide by (the walls recover once
// the sizes are set).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/RootActor.h"
#include "game/MainGame.h"
#include "game/Walls.h"
#include "resources/Texture.h"
#include "resources/TextureInstance.h"
#include "support/FakeFillMesh.h"
#include "support/GLTestContext.h"

namespace {

using engine::DynamicMeshVertex;

// Each test gets a GL context, fake mesh assets that record mesh requests and their draws, and
// walls spawned under a root, with a texture, a 200 by 128 world and 16 by 64 tiles.
class WallsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        root.spawn(walls);
        giveTexture(walls);
        walls->world_size = Vector2<float>(200.0f, 128.0f);
        walls->tile_size = Vector2<float>(16.0f, 64.0f);
    }
    // The walls were spawned under the root, so they are released with its tree rather than on
    // their own.
    ~WallsTest() override { engine::ActorBase::deleteOwnedTree(&root); }

    static void giveTexture(engine::ActorBase* actor) {
        actor->setTexture(
            std::make_unique<engine::TextureInstance>(std::make_shared<engine::Texture>()));
    }
    // Null when the walls' mesh is not the fake one.
    test::FakeFillMesh* mesh() const {
        return dynamic_cast<test::FakeFillMesh*>(walls->getMesh().get());
    }

    test::GLTestContext gl;
    test::FakeMeshAssets assets;
    engine::RootActor root;
    zv::Walls* walls = new zv::Walls;
};

TEST_F(WallsTest, OffsetKeepsTheSignOfTheDividend) {
    struct Case {
        float speed;
        std::vector<float> offsets;
    };
    // The period is the tile height 64: at speed 50 the offset goes 50, 100 mod 64 = 36, 22, 8,
    // then 58; with negative speed fmod keeps the minus sign, giving -36 rather than 28.
    const Case cases[] = {
        {50.0f, {50, 36, 22, 8, 58}},
        {-50.0f, {-50, -36, -22, -8, -58}},
        {0.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Re-initialising per case starts each run from offset 0; the sizes are set again after
        // it.
        walls->initialize();
        walls->world_size = Vector2<float>(200.0f, 128.0f);
        walls->tile_size = Vector2<float>(16.0f, 64.0f);
        walls->speed = c.speed;
        for (float expected : c.offsets) {
            walls->tick(1.0f);
            EXPECT_EQ(walls->getOffset(), expected);
        }
    }
}

TEST_F(WallsTest, TwelveVerticesOfTwoMirroredQuads) {
    ASSERT_EQ(assets.requests.size(), 1u);
    // One request for 12 vertices: two quads of two triangles each.
    EXPECT_EQ(assets.requests[0].maxVertices, 12u);
    EXPECT_EQ(assets.requests[0].type, DynamicMeshVertex::VertexType(false, false, true));
    walls->speed = 32.0f;
    walls->tick(1.0f); // offset 32: two tiles along 128, V from -0.5 to 1.5
    ASSERT_EQ(mesh()->drawn.size(), 12u);
    struct Corner {
        float x, y, u, v;
    };
    // Left quad spans x -100 to -84 with U 0 at the outer edge; the right quad mirrors it, U 1 at
    // 84 and 0 at 100. Height 128 over tiles of 64 gives 2, and offset 32 is 0.5 of a tile, so V
    // runs -0.5 at the bottom to 1.5 at the top.
    const Corner expected[12] = {
        {-100, 64, 0, 1.5f},  {-100, -64, 0, -0.5f}, {-84, -64, 1, -0.5f}, {-100, 64, 0, 1.5f},
        {-84, -64, 1, -0.5f}, {-84, 64, 1, 1.5f},    {84, 64, 1, 1.5f},    {84, -64, 1, -0.5f},
        {100, -64, 0, -0.5f}, {84, 64, 1, 1.5f},     {100, -64, 0, -0.5f}, {100, 64, 0, 1.5f},
    };
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const DynamicMeshVertex& v = mesh()->drawn[i];
        EXPECT_EQ(v.location, Vector3<float>(expected[i].x, expected[i].y, 0.0f));
        EXPECT_EQ(v.tex_coords, Vector2<float>(expected[i].u, expected[i].v));
    }
}

TEST_F(WallsTest, WithoutATextureNothingMovesOrIsRebuilt) {
    walls->speed = 50.0f;
    walls->tick(1.0f);
    // Flushes are counted after one textured tick, so later ticks must add none.
    const int flushes = mesh()->flushes;
    walls->setTexture(std::unique_ptr<engine::ActorTexture>());
    walls->tick(1.0f);
    EXPECT_EQ(walls->getOffset(), 50.0f);
    EXPECT_EQ(mesh()->flushes, flushes);
    // An instance without a picture counts as no texture.
    walls->setTexture(std::make_unique<engine::TextureInstance>(engine::TexturePtr()));
    walls->tick(1.0f);
    EXPECT_EQ(walls->getOffset(), 50.0f);
    EXPECT_EQ(mesh()->flushes, flushes);
}

TEST_F(WallsTest, UnusableSizesFreezeTheWallsUntilTheyAreSet) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair puts a zero, NaN or infinite height in either size; tile width stays a usable 16.
    const Vector2<float> tiles[] = {{16, 0}, {16, nan}, {16, inf}, {16, 64}, {16, 64}};
    const Vector2<float> worlds[] = {{200, 128}, {200, 128}, {200, 128}, {200, 0}, {200, nan}};
    walls->speed = 50.0f;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        walls->tile_size = tiles[i];
        walls->world_size = worlds[i];
        walls->tick(1.0f);
        EXPECT_EQ(walls->getOffset(), 0.0f);
        EXPECT_EQ(mesh()->flushes, 0);
    }
    // A step that is not finite leaves the offset as it was.
    walls->world_size = Vector2<float>(200.0f, 128.0f);
    walls->tile_size = Vector2<float>(16.0f, 64.0f);
    // An infinite speed gives a step that is not finite.
    walls->speed = inf;
    walls->tick(1.0f);
    EXPECT_EQ(walls->getOffset(), 0.0f);
    walls->speed = 50.0f;
    walls->tick(1.0f);
    EXPECT_EQ(walls->getOffset(), 50.0f);
    // Once the sizes are usable, no drawn V is NaN or infinite.
    for (const DynamicMeshVertex& v : mesh()->drawn)
        EXPECT_TRUE(std::isfinite(v.tex_coords.y));
}

TEST_F(WallsTest, PausedMainGameRebuildsTheWallsWithoutMovingThem) {
    zv::MainGame game;
    game.initialize();
    game.created();
    auto* scrolling = new zv::Walls;
    game.spawn(scrolling);
    giveTexture(scrolling);
    scrolling->world_size = Vector2<float>(200.0f, 128.0f);
    scrolling->tile_size = Vector2<float>(16.0f, 64.0f);
    scrolling->speed = 50.0f;
    // Checked before use, as the asserts below read its flush count.
    auto* fill = dynamic_cast<test::FakeFillMesh*>(scrolling->getMesh().get());
    ASSERT_NE(fill, nullptr);
    game.tick(0.5f);
    EXPECT_EQ(scrolling->getOffset(), 25.0f);
    game.paused = true;
    game.tick(0.5f);
    EXPECT_EQ(scrolling->getOffset(), 25.0f);
    // One flush per game tick, the paused one included, though only the first moved the offset.
    EXPECT_EQ(fill->flushes, 2);
}

} // namespace
