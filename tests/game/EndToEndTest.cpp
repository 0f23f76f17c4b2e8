// The game from start-up to pixels, with the bundle the host program runs
// (tests/game/bundle): the manifest declares the schemes, the engine
// requires the script "engine", whose bindEngine gets the edition word and
// pushes a main game of textured sprites running looped move actions.
// Frames run on a real GL context without a display, through the resources'
// renderer, timed by a fake clock; the pixels read back show each sprite
// where its actions put it. Pausing the main game freezes the scene tree
// while the sprite in the window tree keeps moving.
//
// The frame is 60 x 80 pixels over the playfield's 300 x 400 world, so a
// world point (x, y) is pixel ((x + 150) / 5, (y + 200) / 5) and a ball (40
// units) is 8 pixels across.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/Game.h"
#include "engine/camera/Camera.h"
#include "game/MainGame.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameModule.h"
#include "resources/CachedActorAssets.h"
#include "resources/Files.h"
#include "resources/Meshes.h"
#include "resources/Renderer.h"
#include "resources/Textures.h"
#include "script/LuaState.h"
#include "script/evt/Event.h"
#include "support/FakeClock.h"
#include "support/GLTestContext.h"

namespace {

constexpr int kWidth = 60;
constexpr int kHeight = 80;

// The colours of lua/palette.lua as the renderer writes them.
struct Rgb {
    int r, g, b;
};
constexpr Rgb kBackground{15, 18, 41};
constexpr Rgb kRed{255, 89, 77};
constexpr Rgb kGreen{89, 230, 115};
constexpr Rgb kViolet{166, 115, 255};
constexpr Rgb kCyan{77, 217, 255};

// Pixel of the world point (x, y).
int px(float x) {
    return static_cast<int>((x + 150.0f) / 5.0f);
}
int py(float y) {
    return static_cast<int>((y + 200.0f) / 5.0f);
}

// The smooth curve of the move actions, 0 to 1.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        m_previousAssets = engine::setActorAssets(&engine::CachedActorAssets::get());
        engine::Files::get().setResourceFolder(ZV_GAME_TEST_BUNDLE);
        engine::Files::get().setExpectedDigests(nullptr);
        engine::Files::get().loadManifest("manifest.json");
        zv::installGameModuleBinder();
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        engine.setRenderer(&renderer);
        engine.initialize();
        engine.created();
    }
    void TearDown() override {
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Games, textures and meshes go while the context is current.
        engine.destroy();
        engine::Textures::get().destroyDead();
        engine::Meshes::get().destroyAll();
        lua::shutdown();
        engine::setActorAssets(m_previousAssets);
        engine::Files::get().setResourceFolder("");
    }

    // `count` frames of 1/60 s each (the clock jumps further; the engine's
    // cap makes the step exact). Before each, the current game's cameras get
    // the frame's size, as the host's view does.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advanceSeconds(1.0);
            if (engine::Game* game = engine.getCurrentGame()) {
                for (engine::Camera* camera : {game->getSceneCamera(), game->getWindowCamera()}) {
                    if (!camera) continue;
                    camera->viewport_size = Vector2<float>(kWidth, kHeight);
                    camera->screen_size = Vector2<float>(kWidth, kHeight);
                }
            }
            engine.runFrame();
        }
    }
    zv::MainGame* mainGame() { return engine::kindCast<zv::MainGame>(engine.getCurrentGame()); }

    testing::AssertionResult shows(int x, int y, const Rgb& c) const {
        const test::GLTestContext::Pixel p = gl.readPixel(x, y);
        if (test::near(p, c.r, c.g, c.b, 255)) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(p.r) << "," << int(p.g) << ","
               << int(p.b) << "," << int(p.a) << ", expected " << c.r << "," << c.g << "," << c.b;
    }

    test::GLTestContext gl{kWidth, kHeight};
    test::FakeClock clock;
    engine::Renderer renderer;
    zv::ZorvexEngine engine;
    // Script errors reported meanwhile; the bundle raises none.
    std::vector<std::string> errors;

private:
    static void recordError(void* user, void* payload) {
        static_cast<EndToEndTest*>(user)->errors.push_back(static_cast<const char*>(payload));
    }

    engine::ActorAssets* m_previousAssets = nullptr;
    evt::ScopedSubscription m_errors{"onLuaError", evt::makeCallback(&recordError, this)};
};

TEST_F(EndToEndTest, EngineScriptPushesOneMainGameForTheEdition) {
    EXPECT_EQ(engine.getNumGames(), 1);
    ASSERT_NE(mainGame(), nullptr);
    EXPECT_FALSE(mainGame()->paused);
    ASSERT_TRUE(lua::doString("edition = engine.edition"));
    lua_getglobal(lua::state, "edition");
    EXPECT_STREQ(lua_tostring(lua::state, -1), "gildmark");
    lua_pop(lua::state, 1);
}

// The first frame shows every ball at its start, drawn with the ball
// texture (the corners of its quad are transparent); a second later the
// shuttling balls are half-way along their first leg.
TEST_F(EndToEndTest, SpritesAppearWhereTheirActionsPutThem) {
    frames(1);
    EXPECT_TRUE(shows(px(-100), py(150), kRed));
    EXPECT_TRUE(shows(px(-110), py(-100), kGreen));
    EXPECT_TRUE(shows(px(0), py(0), kViolet));
    EXPECT_TRUE(shows(px(-120), py(-170), kCyan));
    EXPECT_TRUE(shows(px(-100) - 4, py(150) - 4, kBackground)) << "corner of the red quad";
    EXPECT_TRUE(shows(px(0), py(150), kBackground));

    frames(59); // one second: t = 0.5 of each two-second leg, half the way
    EXPECT_TRUE(shows(px(0), py(150), kRed));
    EXPECT_TRUE(shows(px(-100), py(150), kBackground));
    EXPECT_TRUE(shows(px(-110), py(0), kGreen));
    EXPECT_TRUE(shows(px(-110), py(-100), kBackground));
    EXPECT_TRUE(shows(px(0), py(-170), kCyan));
    EXPECT_TRUE(shows(px(-120), py(-170), kBackground));
    EXPECT_TRUE(shows(px(0), py(0), kViolet));
}

TEST_F(EndToEndTest, PausedMainGameFreezesTheSceneButNotTheWindowTree) {
    frames(60);
    ASSERT_TRUE(lua::doString("engine.game.paused = true"));
    ASSERT_TRUE(mainGame()->paused);
    frames(30);
    // The scene stays at t = 0.5; the window tree's ball reaches t = 0.75.
    EXPECT_TRUE(shows(px(0), py(150), kRed));
    EXPECT_TRUE(shows(px(-110), py(0), kGreen));
    const float cyanX = -120.0f + 240.0f * smooth(0.75f);
    EXPECT_TRUE(shows(px(cyanX), py(-170), kCyan));
    EXPECT_TRUE(shows(px(0), py(-170), kBackground));

    ASSERT_TRUE(lua::doString("engine.game.paused = false"));
    frames(30);
    // The scene goes on from where it stood: now t = 0.75.
    const float redX = -100.0f + 200.0f * smooth(0.75f);
    EXPECT_TRUE(shows(px(redX), py(150), kRed));
    EXPECT_TRUE(shows(px(0), py(150), kBackground));
}

} // namespace
