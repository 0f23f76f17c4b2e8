// The view: its GL set-up check, the camera sizes it hands the top game,
// frames only with an engine, the frame timer and its limiter in the run
// loop, engine replacement, and the cursor that hides after 2.5 s.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "ViewFixture.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/TouchEvent.h"
#include "platform/EngineKeyboardMapper.h"
#include "platform/EngineMouseToTouchMapper.h"
#include "platform/GLCheck.h"
#include "system/SystemLog.h"

namespace {

using platform_test::kHeight;
using platform_test::kWidth;
using V2 = Vector2<float>;

// turns() moves the fixture's clock `now` before each loop turn, so the frame timer and the cursor
// countdown see exactly the time a test chooses; it returns the change in framesDrawn.
class GameOpenGLViewTest : public platform_test::ViewTest {
protected:
    // Turns of the loop after moving its clock by `seconds` each; returns
    // the frames drawn meanwhile.
    long turns(int count, double seconds) {
        const long before = view->framesDrawn();
        for (int i = 0; i < count; ++i) {
            now += seconds;
            loop.runOnce(0.0);
        }
        return view->framesDrawn() - before;
    }
    // SDL_QUERY reads the cursor's state without changing it.
    static bool cursorShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

    std::vector<std::string> log;
    // Every system-log line written while the test runs is collected in `log`.
    platform::ScopedSystemLogSink sink{[this](const std::string& line) { log.push_back(line); }};
};

TEST_F(GameOpenGLViewTest, SetUpOfACompatibilityContextPassesSilently) {
    EXPECT_TRUE(view->prepareOpenGL());
    EXPECT_TRUE(platform::isFixedFunctionContext());
    EXPECT_TRUE(log.empty());
}

TEST_F(GameOpenGLViewTest, PendingGLErrorIsLoggedAsItsText) {
    glEnable(0x7FFF); // not a capability: GL_INVALID_ENUM
    // A pending GL error makes prepareOpenGL fail and log its text once, and the check consumes
    // the error, so glGetError then reports none.
    EXPECT_FALSE(view->prepareOpenGL());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "invalid enumerant");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GLCheckTest, ErrorTextsInGluWords) {
    struct Case {
        unsigned error;
        const char* text;
    };
    const Case cases[] = {
        {GL_NO_ERROR, "no error"},
        {GL_INVALID_ENUM, "invalid enumerant"},
        {GL_INVALID_VALUE, "invalid value"},
        {GL_INVALID_OPERATION, "invalid operation"},
        {GL_STACK_OVERFLOW, "stack overflow"},
        {GL_STACK_UNDERFLOW, "stack underflow"},
        {GL_OUT_OF_MEMORY, "out of memory"},
        {0x0506, "invalid framebuffer operation"},
        {0x1234, "unknown GL error 0x1234"},
    };
    // Codes with no known text are printed in hexadecimal after "unknown GL error ".
    for (const Case& c : cases)
        EXPECT_EQ(platform::glErrorText(c.error), c.text);
}

TEST(GLCheckTest, CoreProfileContextIsRefused) {
    platform::GLWindow compatible(platform_test::windowOptions());
    ASSERT_TRUE(compatible.ok()) << compatible.error();
    EXPECT_TRUE(platform::isFixedFunctionContext());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GLContext core = SDL_GL_CreateContext(compatible.window());
    // SDL's GL attributes apply to every context made after them, so they are reset as soon as the
    // core context exists; otherwise later windows would also be created with the core profile.
    SDL_GL_ResetAttributes();
    ASSERT_NE(core, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(compatible.window(), core), 0);
    // The core profile is recognised as not fixed-function, and the check itself leaves no GL
    // error behind.
    EXPECT_FALSE(platform::isFixedFunctionContext());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SDL_GL_DeleteContext(core);
}

// Two games: the lower one with both cameras, the top one with a scene camera only.
TEST_F(GameOpenGLViewTest, TopGameCamerasTakeTheViewSizeEveryFrame) {
    auto makeCamera = [](engine::Game* game) {
        auto* camera = new engine::OrthographicCamera;
        game->getRoot()->spawn(camera);
        return camera;
    };
    auto* lower = new engine::Game;
    engine.pushGame(lower);
    engine::Camera* lowerScene = makeCamera(lower);
    engine::Camera* lowerWindow = makeCamera(lower);
    lower->setSceneCamera(lowerScene);
    lower->setWindowCamera(lowerWindow);
    auto* top = new engine::Game;
    engine.pushGame(top);
    engine::Camera* topScene = makeCamera(top);
    top->setSceneCamera(topScene);

    struct Step {
        int width, height;
    };
    // Each frame gives the top game's scene camera both its viewport and screen size from the
    // window's current size; the lower game's cameras stay at (0, 0).
    for (const Step& s : {Step{kWidth, kHeight}, Step{300, 400}, Step{640, 200}}) {
        SCOPED_TRACE(s.width);
        SDL_SetWindowSize(window.window(), s.width, s.height);
        frame();
        const V2 expected(static_cast<float>(s.width), static_cast<float>(s.height));
        EXPECT_EQ(topScene->viewport_size, expected);
        EXPECT_EQ(topScene->screen_size, expected);
        EXPECT_EQ(lowerScene->viewport_size, V2(0, 0)) << "only the top game is sized";
        EXPECT_EQ(lowerWindow->screen_size, V2(0, 0));
    }

    // After the pop, the lower game is on top, and the next frame sizes both of its cameras to the
    // last window size, 640 x 200.
    engine.popGame();
    frame();
    EXPECT_EQ(lowerScene->viewport_size, V2(640, 200)) << "sized once it is the top game";
    EXPECT_EQ(lowerWindow->viewport_size, V2(640, 200));
    EXPECT_EQ(lowerWindow->screen_size, V2(640, 200));
}

TEST_F(GameOpenGLViewTest, WithoutEngineFramesDrawNothingAndInputGoesNowhere) {
    // Without an engine, the view has no mappers, so the press, the key and the focus loss are
    // dropped, and neither frame() nor displayIfNeeded draws.
    view->setEngine(nullptr);
    EXPECT_EQ(view->mouseMapper(), nullptr);
    EXPECT_EQ(view->keyboardMapper(), nullptr);
    pushButton(true, 10, 10);
    pushKey(true, SDL_SCANCODE_A, SDLK_a);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    view->setNeedsDisplay(true);
    view->displayIfNeeded();
    EXPECT_EQ(view->framesDrawn(), 0);
    EXPECT_TRUE(queued().empty());
}

// The first engine's touch and key can no longer end through the view: they
// are cancelled and released, so the engine retires them after one frame.
TEST_F(GameOpenGLViewTest, SecondEngineGetsNewMappersAndTheInput) {
    pushButton(true, 10, 10);
    pushKey(true, SDL_SCANCODE_A, SDLK_a);
    pump();
    // The press and the key reach the first engine as two events, and the mouse mapper now tracks
    // a touch.
    ASSERT_NE(view->mouseMapper()->currentTouchId(), 0);
    ASSERT_EQ(queued().size(), 2u);

    engine::Engine other;
    view->setEngine(&other);
    EXPECT_EQ(view->mouseMapper()->currentTouchId(), 0) << "a new mapper knows no touch";
    EXPECT_EQ(view->keyboardMapper()->heldKeyCount(), 0u);
    ASSERT_EQ(queued().size(), 2u);
    for (engine::input::InputEvent* event : queued()) {
        if (auto* touch = engine::kindCast<engine::input::TouchEvent>(event))
            EXPECT_EQ(touch->type, engine::input::TouchEvent::TouchCancelled);
        else if (auto* key = engine::kindCast<engine::input::KeyEvent>(event))
            EXPECT_EQ(key->type, engine::input::KeyEvent::KeyUp);
        else
            ADD_FAILURE() << "neither the touch nor the key";
    }
    pushButton(false, 10, 10);
    pushButton(true, 20, 20);
    pump();
    // Of the release and the new press, the second engine receives one event; the first engine
    // receives nothing.
    EXPECT_EQ(queued().size(), 2u) << "the first engine gets nothing new";
    EXPECT_EQ(other.getInputEvents().size(), 1u);
    engine.runFrame();
    EXPECT_TRUE(queued().empty()) << "the first engine retires both after one frame";

    // `other` is local to this test, so the view is pointed back at the fixture's engine, and
    // `other`'s events are cleared before it is destroyed.
    view->setEngine(&engine);
    other.clearInputEvents();
}

TEST_F(GameOpenGLViewTest, FrameTimerDrawsOnlyWhileAnimatingAndAtTheDisplayRate) {
    ASSERT_TRUE(view->isAnimating()) << "the view starts animating when it is made";
    ASSERT_TRUE(view->frameTimer().limiter().isPacing()) << "offscreen swaps never wait";
    // A rate whose period (2^-6 s) keeps every sum of clock times exact.
    view->frameTimer().limiter().setDisplayRate(64.0);
    const double period = view->frameTimer().limiter().period();

    const double fireDate = view->frameTimer().fireDate();
    view->startAnimation();
    // Starting an animation that is already running keeps the current timer, so its fire date does
    // not move.
    EXPECT_EQ(view->frameTimer().fireDate(), fireDate) << "starting twice keeps the timer";

    EXPECT_EQ(turns(1, period), 1);
    // Half a period after the last frame is too early to draw; the second half brings the total to
    // one period, and that turn draws.
    EXPECT_EQ(turns(1, period * 0.5), 0) << "held back to the next display refresh";
    EXPECT_EQ(turns(1, period * 0.5), 1);
    EXPECT_EQ(turns(60, period), 60);

    // While stopped, no turn draws however much time passes.
    view->stopAnimation();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(turns(10, period), 0);
    view->startAnimation();
    // In the 400 turns of a quarter period that follow, the clock covers 100 periods, so only 100
    // frames are drawn.
    EXPECT_EQ(turns(10, period), 10);

    // Turns that come faster than the display still draw at its rate.
    EXPECT_EQ(turns(400, period / 4), 100);
}

TEST_F(GameOpenGLViewTest, CursorHidesAfterTwoAndAHalfSecondsWithoutMouseActivity) {
    pushMotion(10, 10, 0);
    pump();
    ASSERT_TRUE(cursorShown());
    // At 2.4 s the cursor is still shown; at 2.6 s it is past the 2.5 s limit, so it is hidden.
    turns(1, 2.4);
    EXPECT_TRUE(cursorShown());
    turns(1, 0.2);
    EXPECT_FALSE(cursorShown());
    EXPECT_TRUE(view->isMouseHidden());

    pushMotion(12, 10, 0);
    pump();
    EXPECT_TRUE(cursorShown()) << "movement shows it again";

    // Every mouse event restarts the countdown, also those that make no
    // engine event.
    for (int i = 0; i < 3; ++i) {
        // Each 2.0 s gap is under the limit, and the right-button press and the wheel each restart
        // the countdown. A full 2.5 s without mouse activity is already enough to hide the cursor.
        turns(1, 2.0);
        pushButton(true, 10, 10, SDL_BUTTON_RIGHT);
        pump();
        turns(1, 2.0);
        pushWheel(1);
        pump();
    }
    EXPECT_TRUE(cursorShown());
    turns(1, 2.5);
    EXPECT_FALSE(cursorShown());
}

TEST_F(GameOpenGLViewTest, KeysDoNotRestartTheCursorCountdown) {
    pushMotion(10, 10, 0);
    pump();
    // The key press at 2.0 s does not restart the countdown, so at 2.6 s after the motion the
    // cursor is hidden.
    turns(1, 2.0);
    pushKey(true, SDL_SCANCODE_A, SDLK_a);
    pump();
    turns(1, 0.6);
    EXPECT_FALSE(cursorShown());
}

// With the real clock and no vsync, the loop draws at about the display
// rate: over half a second, never more than one and a half times it.
TEST(FrameRateTest, LoopWithoutVsyncStaysNearTheDisplayRate) {
    platform::GLWindow window(platform_test::windowOptions());
    ASSERT_TRUE(window.ok()) << window.error();
    platform::RunLoop loop;
    engine::Engine engine;
    engine.initialize();
    GameOpenGLView view(window, loop);
    view.setEngine(&engine);

    const double start = loop.now();
    // runOnce with no argument runs on the real clock. At 60 Hz, for example, half a second allows
    // at most 45 frames.
    while (loop.now() - start < 0.5)
        loop.runOnce();
    const double elapsed = loop.now() - start;
    const double rate = view.frameTimer().limiter().displayRate();
    EXPECT_LE(static_cast<double>(view.framesDrawn()), rate * 1.5 * elapsed)
        << view.framesDrawn() << " frames in " << elapsed << " s";
}

} // namespace
