// Pixel-exact collision over small generated pictures: rectangles that only
// touch never collide, transparent pixels never collide, only 32-bit PNG
// pictures take part, a mirrored owner flips the columns read, an animated
// sprite is tested with its current frame, and a cached picture whose size
// differs from the texture's is refused rather than read out of bounds. The
// image cache logs its loads and unloads and reloads after destroyImage.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RootActor.h"
#include "game/CollidableActor.h"
#include "game/CollisionBox.h"
#include "game/ImageManager.h"
#include "game/support/ScriptBundle.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/SpriteSheet.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"
#include "support/ImageWriter.h"

namespace {

using zv::CollidableActor;

// An RGBA picture from rows of characters, top row first: '#' opaque,
// anything else transparent.
std::vector<uint8_t> rgba(const std::vector<std::string>& rows) {
    std::vector<uint8_t> pixels;
    for (const std::string& row : rows)
        for (char c : row) {
            const uint8_t alpha = c == '#' ? 255 : 0;
            pixels.insert(pixels.end(), {200, 100, 50, alpha});
        }
    return pixels;
}

class CollisionTest : public test::ScriptBundle {
protected:
    void SetUp() override {
        ScriptBundle::SetUp();
        ASSERT_TRUE(gl.ok()) << gl.error();
        png("solid", {"####", "####", "####", "####"});
        png("ring", {"########", "########", "##....##", "##....##", "##....##", "##....##",
                     "########", "########"});
        png("dot", {"##", "##"});
        png("lefthalf", {"##..", "##..", "##..", "##.."});
        png("strip", {"....####", "....####", "....####", "....####"});
        // Not symmetric top to bottom: rows count from the picture's bottom.
        png("tophalf", {"####", "####", "....", "...."});
        png("halves", {"####", "####", "####", "####", "....", "....", "....", "...."});
        std::vector<uint8_t> rgb(4 * 4 * 3, 255);
        file("textures/opaque24.png", bytes(test::encodePNG(4, 4, 3, rgb)));
        file("textures/photo.jpg", bytes(test::encodeJPEG(4, 4, 3, rgb)));
        start(true);
    }
    void TearDown() override {
        engine::ActorBase::deleteOwnedTree(&root);
        for (const char* name : {"solid", "ring", "dot", "lefthalf", "strip", "tophalf", "halves",
                                 "opaque24", "photo"}) {
            engine::Textures::get().destroyTexture(uri(name));
            zv::ImageManager::get().destroyImage(uri(name));
        }
        ScriptBundle::TearDown();
    }

    static engine::URI uri(const std::string& name) { return engine::URI("textures", name); }
    static std::string bytes(const std::vector<uint8_t>& data) {
        return std::string(data.begin(), data.end());
    }
    void png(const std::string& name, const std::vector<std::string>& rows) {
        const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
        file("textures/" + name + ".png", bytes(test::encodePNG(w, h, 4, rgba(rows))));
    }

    // A sprite of `size` at (x, y) under `owner` (the root by default) showing
    // the texture `name`.
    CollidableActor* sprite(const std::string& name, float size, float x, float y,
                            engine::ActorBase* owner = nullptr) {
        auto* actor = new CollidableActor;
        (owner ? owner : &root)->spawn(actor);
        actor->size = Vector2<float>(size, size);
        actor->location = Vector3<float>(x, y, 0.0f);
        std::unique_ptr<engine::TextureInstance> instance =
            engine::Textures::get().getTexture(uri(name));
        EXPECT_NE(instance, nullptr) << name;
        actor->setTexture(std::unique_ptr<engine::ActorTexture>(instance.release()));
        return actor;
    }

    // A pair of sprites: A, 4 x 4 units at the origin, and B of `bSize` at
    // (bx, by); whether they collide, either way round.
    struct Pair {
        const char* a;
        const char* b;
        float bSize, bx, by;
        bool collides;
    };
    template <size_t N>
    void expectPairs(const Pair (&pairs)[N]) {
        for (const Pair& c : pairs) {
            SCOPED_TRACE(std::string(c.a) + " / " + c.b + " at " + std::to_string(c.bx) + ", " +
                         std::to_string(c.by));
            CollidableActor* a = sprite(c.a, 4, 0, 0);
            CollidableActor* b = sprite(c.b, c.bSize, c.bx, c.by);
            EXPECT_EQ(a->collides(b), c.collides);
            EXPECT_EQ(b->collides(a), c.collides);
            a->destroy();
            b->destroy();
            engine::ActorBase::removeDestroyedOwned(&root);
        }
    }

    test::GLTestContext gl;
    engine::RootActor root;
};

TEST_F(CollisionTest, OverlapOfOpaquePixelsCollidesAndTouchingEdgesDoNot) {
    // A is 4 x 4 units at the origin; B moves around it.
    const Pair cases[] = {
        {"solid", "solid", 4, 3.9f, 0, true},   // overlap 0.1 still visits a pixel
        {"solid", "solid", 4, 4.0f, 0, false},  // edges touch
        {"solid", "solid", 4, 0, -4.0f, false}, // edges touch vertically
        {"solid", "solid", 4, 9, 9, false},
        {"ring", "dot", 1, 0, 0, false},      // inside the hole
        {"ring", "dot", 1, 1.5f, 1.5f, true}, // on the ring
        {"ring", "dot", 1, -1.75f, 0, true},
        {"solid", "opaque24", 4, 1, 0, false}, // 24-bit PNG
        {"opaque24", "solid", 4, 1, 0, false},
        {"solid", "photo", 4, 1, 0, false}, // JPEG only: no cached picture
    };
    expectPairs(cases);
}

TEST_F(CollisionTest, NothingToTestNeverCollides) {
    CollidableActor* a = sprite("solid", 4, 0, 0);
    EXPECT_FALSE(a->collides(nullptr));
    auto* bare = new CollidableActor;
    root.spawn(bare);
    bare->size = Vector2<float>(4.0f, 4.0f);
    EXPECT_FALSE(a->collides(bare));
    EXPECT_FALSE(bare->collides(a));
    CollidableActor* flipped = sprite("solid", 4, 1, 0);
    flipped->scale = Vector3<float>(-1.0f, 1.0f, 1.0f); // negative extent overlaps nothing
    EXPECT_FALSE(a->collides(flipped));
    EXPECT_TRUE(a->collides(a));
}

// A's left half is opaque. B sits over A's right half: only a mirrored A
// shows its opaque half there.
TEST_F(CollisionTest, MirroredOwnerReadsColumnsFromTheRight) {
    auto* owner = new engine::ActorBase;
    root.spawn(owner);
    CollidableActor* plain = sprite("lefthalf", 4, 0, 0);
    CollidableActor* mirrored = sprite("lefthalf", 4, 0, 0, owner);
    CollidableActor* b = sprite("dot", 1, 1.5f, 0);
    EXPECT_FALSE(plain->collides(b));
    EXPECT_FALSE(mirrored->collides(b));
    owner->scale = Vector3<float>(-1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(mirrored->collides(b));
    EXPECT_TRUE(b->collides(mirrored));
    b->location.x = -1.5f;
    EXPECT_TRUE(plain->collides(b));
    EXPECT_FALSE(mirrored->collides(b));
}

// The picture holds a transparent frame on the left and an opaque one on the
// right; the sprite shows one of them.
TEST_F(CollisionTest, AnimatedSpriteIsTestedWithItsCurrentFrame) {
    const std::string sheet = R"({"frames": [
        {"name": "left", "offset": {"x": 0, "y": 0}, "size": {"x": 0.5, "y": 1}},
        {"name": "right", "offset": {"x": 0.5, "y": 0}, "size": {"x": 0.5, "y": 1}}],
      "animations": [{"name": "clear", "key_frames": [{"frame": "left", "duration": 1}]},
                     {"name": "filled", "key_frames": [{"frame": "right", "duration": 1}]}]})";
    auto animations = engine::SpriteSheet::parse(sheet.data(), sheet.size());
    ASSERT_NE(animations, nullptr);
    CollidableActor* a = sprite("strip", 4, 0, 0);
    auto* texture = dynamic_cast<engine::TextureInstance*>(a->getTexture());
    ASSERT_NE(texture, nullptr);
    auto animated =
        std::make_unique<engine::AnimatedTextureInstance>(texture->getTexture(), animations);
    engine::AnimatedTextureInstance* instance = animated.get();
    a->setTexture(std::unique_ptr<engine::ActorTexture>(animated.release()));
    CollidableActor* b = sprite("solid", 4, 1, 0);
    EXPECT_FALSE(a->collides(b));
    EXPECT_FALSE(b->collides(a));
    engine::AnimatedTextureInstance::State state;
    state.animation = "filled";
    instance->reset(state);
    EXPECT_TRUE(a->collides(b));
    EXPECT_TRUE(b->collides(a));
}

// A's top half is opaque. Corners tell rows from columns, and B's own rows
// count from its bottom edge as well.
TEST_F(CollisionTest, RowsAreReadFromTheBottomInBothSprites) {
    const Pair cases[] = {
        {"tophalf", "dot", 1, 0, 1.5f, true},
        {"tophalf", "dot", 1, 0, -1.5f, false},
        {"tophalf", "dot", 1, -1.5f, 1.5f, true}, // top left: an x fraction read as y misses
        {"tophalf", "dot", 1, 1.5f, -1.5f, false},
        {"tophalf", "dot", 1, 1.5f, 1.5f, true},
        {"tophalf", "dot", 1, -1.5f, -1.5f, false},
        // B's bottom quarter over A's top: B is clear there.
        {"solid", "tophalf", 4, 0, 3, false},
        // B's top quarter over A's bottom.
        {"solid", "tophalf", 4, 0, -3, true},
        // Twice the size: the overlap maps onto B's rows at a ratio.
        {"solid", "tophalf", 8, 0, 5, false},
        {"solid", "tophalf", 8, 0, -5, true},
    };
    expectPairs(cases);
}

// Frames with a y offset: the picture's lower half is clear, its upper
// half opaque; a frame's offset counts rows from the picture's bottom.
TEST_F(CollisionTest, FrameYOffsetSelectsTheRowsRead) {
    const std::string sheet = R"({"frames": [
        {"name": "low", "offset": {"x": 0, "y": 0}, "size": {"x": 1, "y": 0.5}},
        {"name": "high", "offset": {"x": 0, "y": 0.5}, "size": {"x": 1, "y": 0.5}},
        {"name": "middle", "offset": {"x": 0, "y": 0.25}, "size": {"x": 1, "y": 0.5}}],
      "animations": [{"name": "low", "key_frames": [{"frame": "low", "duration": 1}]},
                     {"name": "high", "key_frames": [{"frame": "high", "duration": 1}]},
                     {"name": "middle", "key_frames": [{"frame": "middle", "duration": 1}]}]})";
    auto animations = engine::SpriteSheet::parse(sheet.data(), sheet.size());
    ASSERT_NE(animations, nullptr);
    CollidableActor* a = sprite("halves", 4, 0, 0);
    auto* texture = dynamic_cast<engine::TextureInstance*>(a->getTexture());
    ASSERT_NE(texture, nullptr);
    auto animated =
        std::make_unique<engine::AnimatedTextureInstance>(texture->getTexture(), animations);
    engine::AnimatedTextureInstance* instance = animated.get();
    a->setTexture(std::unique_ptr<engine::ActorTexture>(animated.release()));
    CollidableActor* b = sprite("dot", 1, 0, 0);
    struct Case {
        const char* frame;
        float by;
        bool collides;
    };
    const Case cases[] = {
        {"low", 1.5f, false},     {"low", -1.5f, false},  {"high", 1.5f, true},
        {"high", -1.5f, true},    {"middle", 1.5f, true}, // the frame's top rows are opaque
        {"middle", -1.5f, false},                         // its bottom rows clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " at " + std::to_string(c.by));
        engine::AnimatedTextureInstance::State state;
        state.animation = c.frame;
        instance->reset(state);
        b->location.y = c.by;
        EXPECT_EQ(a->collides(b), c.collides);
        EXPECT_EQ(b->collides(a), c.collides);
    }
}

TEST_F(CollisionTest, CachedPictureOfAnotherSizeIsRefused) {
    CollidableActor* a = sprite("solid", 4, 0, 0);
    CollidableActor* b = sprite("dot", 4, 1, 1);
    ASSERT_TRUE(a->collides(b));
    // The files change behind the textures: the cached pictures no longer
    // match the textures' sizes (larger and smaller).
    zv::ImageManager::get().destroyImage(uri("solid"));
    zv::ImageManager::get().destroyImage(uri("dot"));
    png("solid", std::vector<std::string>(64, std::string(64, '#')));
    png("dot", {"#"});
    EXPECT_FALSE(a->collides(b));
    EXPECT_FALSE(b->collides(a));
}

TEST_F(CollisionTest, ImageCacheLogsLoadsAndUnloadsAndReloadsAfterDestroy) {
    zv::ImageManager& images = zv::ImageManager::get();
    const auto count = [this](const std::string& text) {
        int n = 0;
        for (const std::string& line : lines)
            n += line == text;
        return n;
    };
    images.loadImage(uri("solid"));
    images.loadImage(uri("solid"));
    EXPECT_EQ(count("loaded image: textures://solid"), 1);
    images.loadImage(uri("photo")); // only a JPEG
    images.loadImage(uri("missing"));
    EXPECT_EQ(images.getImage(uri("photo")), nullptr);
    EXPECT_EQ(count("loaded image: textures://photo"), 0);
    images.destroyImage(uri("missing"));
    EXPECT_EQ(count("unloaded image: textures://missing"), 0);
    images.destroyImage(uri("solid"));
    EXPECT_EQ(count("unloaded image: textures://solid"), 1);

    CollidableActor* a = sprite("solid", 4, 0, 0);
    CollidableActor* b = sprite("solid", 4, 1, 0);
    EXPECT_TRUE(a->collides(b));
    EXPECT_EQ(count("loaded image: textures://solid"), 2);
    const engine::Image* image = images.getImage(uri("solid"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getSize(), Vector2<int>(4, 4));
}

TEST(CollisionBoxTest, IntersectionTable) {
    struct Case {
        zv::CollisionBox a, b;
        bool hit;
        zv::CollisionBox out;
    };
    using V = Vector2<float>;
    const Case cases[] = {
        {{V(4, 4), V(0, 0)}, {V(4, 4), V(2, 1)}, true, {V(2, 3), V(1, 0.5f)}},
        {{V(4, 4), V(0, 0)}, {V(2, 2), V(0, 0)}, true, {V(2, 2), V(0, 0)}},
        {{V(4, 4), V(0, 0)}, {V(4, 4), V(4, 0)}, false, {}},
        {{V(4, 4), V(0, 0)}, {V(4, 4), V(0, -4)}, false, {}},
        {{V(-4, 4), V(0, 0)}, {V(4, 4), V(0, 0)}, false, {}},
    };
    for (const Case& c : cases) {
        zv::CollisionBox out(V(7, 7), V(7, 7));
        EXPECT_EQ(c.a.intersect(c.b, out), c.hit);
        const zv::CollisionBox expected = c.hit ? c.out : zv::CollisionBox(V(7, 7), V(7, 7));
        EXPECT_EQ(out.size, expected.size);
        EXPECT_EQ(out.center, expected.center);
    }
}

} // namespace
