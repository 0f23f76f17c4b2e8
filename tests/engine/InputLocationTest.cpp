// Screen-located input events seen in a game's scene and window worlds:
// conversion through the game's cameras and the per-frame cache.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"
#include "engine/input/MouseEvent.h"
#include "engine/input/TouchEvent.h"
#include "support/FakeClock.h"

namespace {

using engine::ActorBase;
using engine::OrthographicCamera;
using engine::input::TouchEvent;
using V2 = Vector2<float>;
using V3 = Vector3<float>;

// A game with a root; cameras spawned into it show a 320 x 480 world.
class InputLocationTest : public testing::Test {
protected:
    // The root is tied to the fixture's game before any camera is spawned under it, and the
    // destructor tears down the root's owned tree, which is where camera() puts each camera it
    // allocates.
    InputLocationTest() { root.setGame(&game); }
    ~InputLocationTest() override { ActorBase::deleteOwnedTree(&root); }

    // The expectations below follow one rule for these cameras: each screen coordinate is
    // multiplied by the world size on its axis, divided by zoom_factor, and offset by the camera
    // location, with depth -1. For example, (0.5, 0.5) through a camera at x = 100 gives (0.5 *
    // 320 + 100, 0.5 * 480) = (260, 240, -1).
    OrthographicCamera* camera(const V3& at = V3(0, 0, 0)) {
        auto* cam = new OrthographicCamera;
        root.spawn(cam);
        cam->world_size = V2(320, 480);
        cam->clipping_planes = V2(-1, 1);
        cam->location = at;
        return cam;
    }

    engine::Game game;
    engine::RootActor root;
    // One event is shared within a test, so a location converted earlier stays cached for the
    // later calls on it.
    TouchEvent touch;
};

// With no game, or with a game that has no camera, both getters return the screen location
// unchanged with depth 0.
TEST_F(InputLocationTest, WithoutGameOrCameraTheLocationIsReturnedWithZeroDepth) {
    touch.location = V2(0.25f, -0.5f);
    EXPECT_EQ(touch.getSceneLocation(nullptr), V3(0.25f, -0.5f, 0));
    EXPECT_EQ(touch.getWindowLocation(nullptr), V3(0.25f, -0.5f, 0));
    EXPECT_EQ(touch.getSceneLocation(&game), V3(0.25f, -0.5f, 0));
    EXPECT_EQ(touch.getWindowLocation(&game), V3(0.25f, -0.5f, 0));

    // Nothing was cached: a camera assigned now converts.
    game.setSceneCamera(camera());
    EXPECT_EQ(touch.getSceneLocation(&game), V3(80, -240, -1));
}

TEST_F(InputLocationTest, SceneAndWindowConvertThroughTheirOwnCameras) {
    game.setSceneCamera(camera(V3(100, 0, 0)));
    OrthographicCamera* ui = camera();
    ui->zoom_factor = 2.0f;
    game.setWindowCamera(ui);
    touch.location = V2(0.5f, 0.5f);
    EXPECT_EQ(touch.getSceneLocation(&game), V3(260, 240, -1));
    // The window getter uses only the window camera: zoom 2 halves 160 and 240 to 80 and 120, and
    // the scene camera's x offset of 100 does not apply.
    EXPECT_EQ(touch.getWindowLocation(&game), V3(80, 120, -1));
}

TEST_F(InputLocationTest, SameCameraGivesTheCachedValueUntilTheCacheIsCleared) {
    OrthographicCamera* cam = camera();
    game.setSceneCamera(cam);
    game.setWindowCamera(cam);
    touch.location = V2(-0.5f, -0.5f);
    EXPECT_EQ(touch.getSceneLocation(&game), V3(-160, -240, -1));
    EXPECT_EQ(touch.getWindowLocation(&game), V3(-160, -240, -1));

    // Neither moving the camera nor changing the touch location refreshes the value cached for
    // this camera.
    cam->location = V3(1000, 0, 0);
    touch.location = V2(0, 0);
    EXPECT_EQ(touch.getSceneLocation(&game), V3(-160, -240, -1));
    EXPECT_EQ(touch.getWindowLocation(&game), V3(-160, -240, -1));

    touch.clearCache();
    // After clearCache the current state is used: (0, 0) plus the camera offset gives (1000, 0,
    // -1).
    EXPECT_EQ(touch.getSceneLocation(&game), V3(1000, 0, -1));
    EXPECT_EQ(touch.getWindowLocation(&game), V3(1000, 0, -1));
}

// One event asked about two games in one frame answers for each camera.
TEST_F(InputLocationTest, AnotherCameraComputesAnew) {
    engine::Game other;
    game.setSceneCamera(camera());
    other.setSceneCamera(camera(V3(0, 500, 0)));
    touch.location = V2(0.5f, 0);
    EXPECT_EQ(touch.getSceneLocation(&game), V3(160, 0, -1));
    // The other camera sits at y = 500, so 0 * 480 + 500 = 500, and asking about the first game
    // afterwards still gives that game's own answer.
    EXPECT_EQ(touch.getSceneLocation(&other), V3(160, 500, -1));
    EXPECT_EQ(touch.getSceneLocation(&game), V3(160, 0, -1));
}

TEST_F(InputLocationTest, PurgedCameraLeavesTheGameWithoutOne) {
    OrthographicCamera* cam = camera();
    game.setSceneCamera(cam);
    touch.location = V2(0.5f, 0.5f);
    EXPECT_EQ(touch.getSceneLocation(&game), V3(160, 240, -1));
    // Destroying and purging the camera leaves the game without a scene camera. The fallback
    // answer returns, and the value cached before is not reused.
    cam->destroy();
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(touch.getSceneLocation(&game), V3(0.5f, 0.5f, 0));

    game.setSceneCamera(camera(V3(10, 0, 0)));
    // A new camera at x = 10 converts afresh: 0.5 * 320 + 10 = 170.
    EXPECT_EQ(touch.getSceneLocation(&game), V3(170, 240, -1));
}

TEST_F(InputLocationTest, PerspectiveCameraMapsToTheOrigin) {
    auto* cam = new engine::PerspectiveCamera;
    root.spawn(cam);
    game.setSceneCamera(cam);
    engine::input::MouseEvent mouse;
    mouse.location = V2(0.3f, 0.2f);
    // Whatever the location, the perspective scene camera gives (0, 0, 0).
    EXPECT_EQ(mouse.getSceneLocation(&game), V3(0, 0, 0));
}

// The engine empties every queued event's cache when it processes input.
TEST_F(InputLocationTest, EnginesNextInputProcessingClearsTheCache) {
    test::FakeClock clock;
    engine::Engine eng;
    eng.initialize();
    eng.created();
    auto* queued = new TouchEvent;
    queued->type = TouchEvent::Touching; // stays queued across frames
    queued->location = V2(0.5f, 0.5f);
    // The id lets the test confirm after the frame that this same event is still queued, so the
    // changed answer comes from the cleared cache.
    const int32_t id = queued->getId();
    eng.addInputEvent(queued);

    OrthographicCamera* cam = camera();
    game.setSceneCamera(cam);
    EXPECT_EQ(queued->getSceneLocation(&game), V3(160, 240, -1));
    cam->location = V3(40, 0, 0);
    // The value is still cached, so the camera's move to x = 40 is not seen yet.
    EXPECT_EQ(queued->getSceneLocation(&game), V3(160, 240, -1));

    clock.advanceSeconds(1.0 / 60.0);
    eng.runFrame();
    ASSERT_EQ(eng.findInputEvent(id), queued);
    // After runFrame the move is seen: 0.5 * 320 + 40 = 200.
    EXPECT_EQ(queued->getSceneLocation(&game), V3(200, 240, -1));
    eng.destroy();
}

} // namespace
