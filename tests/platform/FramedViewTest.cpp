// The game view pinned to a rectangle of its window, as in fullscreen
// display: the game draws at the rectangle's size, the rest of the window is
// black, and mouse points are taken relative to the rectangle (presses on
// the bars reach no game).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>

#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/input/TouchEvent.h"
#include "ViewFixture.h"
#include "resources/Renderer.h"

namespace {

using platform::Rect;
using platform_test::kHeight;
using V2 = Vector2<float>;

class FramedViewTest : public platform_test::ViewTest {
protected:
    FramedViewTest() {
        engine.setRenderer(&renderer);
        game = new engine::Game;
        engine.pushGame(game);
        game->clear_color_on = true;
        game->clear_color = Color<float>(1.0f, 0.0f, 0.0f, 1.0f);
        auto* camera = new engine::OrthographicCamera;
        game->getRoot()->spawn(camera);
        game->setSceneCamera(camera);
    }
    // The pixel at (x, y) from the bottom left of the window, read while the
    // frame is in the back buffer.
    std::array<int, 3> pixelAt(int x, int y) {
        std::array<int, 3> rgb{};
        view->setFrameDrawnHandler([&](long) {
            uint8_t p[4] = {};
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            rgb = {p[0], p[1], p[2]};
        });
        frame();
        view->setFrameDrawnHandler(nullptr);
        return rgb;
    }
    engine::Renderer renderer;
    engine::Game* game = nullptr;
};

TEST_F(FramedViewTest, GameDrawsInTheRectangleWithBlackBarsBeside) {
    // A 240-wide game centred in the 320 x 480 window: bars of 40 each side.
    view->setFrame(Rect{40, 0, 240, kHeight});
    EXPECT_EQ(view->size(), V2(240, 480));

    using RGB = std::array<int, 3>;
    const RGB red{255, 0, 0}, black{0, 0, 0};
    struct Probe {
        int x, y;
        RGB colour;
    };
    const Probe probes[] = {{0, 0, black},    {39, 240, black}, {40, 240, red}, {160, 0, red},
                            {279, 479, red},  {280, 240, black}, {319, 479, black}};
    for (const Probe& p : probes)
        EXPECT_EQ(pixelAt(p.x, p.y), p.colour) << p.x << ", " << p.y;
    EXPECT_EQ(game->getSceneCamera()->viewport_size, V2(240, 480)) << "cameras take the view's size";

    // Following the window again: the game fills it.
    view->followWindow();
    EXPECT_EQ(pixelAt(0, 0), red);
    EXPECT_EQ(pixelAt(319, 479), red);
}

TEST_F(FramedViewTest, MousePointsAreRelativeToTheRectangle) {
    view->setFrame(Rect{40, 0, 240, 480});
    // A press on the left bar reaches no game.
    pushButton(true, 20, 100);
    pushButton(false, 20, 100);
    pump();
    EXPECT_TRUE(queued().empty());

    // The rectangle's centre is the view's (0, 0); its top left corner (-0.5, 0.5).
    struct Case {
        int x, y;
        V2 location;
    };
    for (const Case& c : {Case{160, 240, V2(0.0f, 0.0f)}, Case{40, 0, V2(-0.5f, 0.5f)}}) {
        pushButton(true, c.x, c.y);
        pump();
        auto* touch = only<engine::input::TouchEvent>();
        ASSERT_NE(touch, nullptr) << c.x;
        EXPECT_EQ(touch->location, c.location) << c.x;
        pushButton(false, c.x, c.y);
        frame();
    }
}

} // namespace
