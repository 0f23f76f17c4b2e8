// The left mouse button as a touch: where a press lands in normalised
// coordinates, how the touch changes and ages across frames, how it reaches
// a button widget, which mouse input makes no event, and how a touch whose
// release cannot come is cancelled rather than left touching.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/input/TouchEvent.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Window.h"
#include "platform/EngineMouseToTouchMapper.h"
#include "support/RecordingScriptCaller.h"

namespace {

using engine::input::TouchEvent;
using platform_test::kHeight;
using platform_test::kWidth;
using V2 = Vector2<float>;

// NaN used for both the point and the size cases below.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The cases fit x/w - 0.5 and 0.5 - y/h, held to the range -0.5 to 0.5. For example (80, 120) in
// 320 x 480 gives 80/320 - 0.5 = -0.25 and 0.5 - 120/480 = 0.25. A zero, negative or NaN size, or
// a NaN point, gives (0, 0).
TEST(MouseNormalisationTest, WindowPointsMapToCentredUpwardUnitSquare) {
    struct Case {
        const char* name;
        float x, y, w, h;
        V2 expected;
    };
    const Case cases[] = {
        {"centre", 160, 240, 320, 480, V2(0, 0)},
        {"top left corner", 0, 0, 320, 480, V2(-0.5f, 0.5f)},
        {"right and bottom edges", 320, 480, 320, 480, V2(0.5f, -0.5f)},
        {"quarter point, y counted upwards", 80, 120, 320, 480, V2(-0.25f, 0.25f)},
        {"left of and above the view: held", -50, -70, 320, 480, V2(-0.5f, 0.5f)},
        {"right of and below the view: held", 1000, 900, 320, 480, V2(0.5f, -0.5f)},
        {"view without width", 10, 240, 0, 480, V2(0, 0)},
        {"view without height", 160, 10, 320, 0, V2(0, 0)},
        {"negative size", 160, 240, -320, -480, V2(0, 0)},
        {"NaN point", kNaN, kNaN, 320, 480, V2(0, 0)},
        {"NaN size", 160, 240, kNaN, kNaN, V2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V2 p = EngineMouseToTouchMapper::transformPoint(c.x, c.y, c.w, c.h);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

class MouseMappingTest : public platform_test::ViewTest {
protected:
    TouchEvent* touch() const { return only<TouchEvent>(); }
};

TEST_F(MouseMappingTest, ClickBetweenFramesArrivesAsOneEndedTouch) {
    // Press and release both arrive before any frame.
    pushButton(true, 80, 120);
    pushButton(false, 240, 360);
    pump();
    TouchEvent* t = touch();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, TouchEvent::TouchEnd);
    EXPECT_EQ(t->taps, 1);
    // last_location keeps the press point (80, 120), which maps to (-0.25, 0.25). location is the
    // release point (240, 360), which maps to (0.25, -0.25).
    EXPECT_FLOAT_EQ(t->last_location.x, -0.25f);
    EXPECT_FLOAT_EQ(t->last_location.y, 0.25f);
    EXPECT_FLOAT_EQ(t->location.x, 0.25f);
    EXPECT_FLOAT_EQ(t->location.y, -0.25f);
    frame();
    EXPECT_TRUE(queued().empty()) << "an ended touch lives for one frame";
}

TEST_F(MouseMappingTest, HeldPressStartsTouchesMovesAndAgesAcrossFrames) {
    pushButton(true, 160, 240);
    // A motion before any frame is dropped, so the touch stays at the centre press, (0, 0).
    pushMotion(0, 0); // before any frame: dropped
    pump();
    TouchEvent* t = touch();
    ASSERT_NE(t, nullptr);
    const int32_t id = t->getId();
    EXPECT_EQ(t->type, TouchEvent::TouchStart);
    EXPECT_FLOAT_EQ(t->location.x, 0.0f);
    EXPECT_FLOAT_EQ(t->location.y, 0.0f);

    frame(); // seen as TouchStart, aged 0, then Touching
    ASSERT_EQ(touch(), t);
    EXPECT_EQ(t->type, TouchEvent::Touching);
    EXPECT_FLOAT_EQ(t->duration, 0.0f);

    pushMotion(240, 120);
    frame();
    EXPECT_EQ(t->type, TouchEvent::Touching);
    EXPECT_FLOAT_EQ(t->last_location.x, 0.25f) << "retirement remembers the moved location";
    EXPECT_FLOAT_EQ(t->location.x, 0.25f);
    EXPECT_FLOAT_EQ(t->location.y, 0.25f);
    // One frame has run since the touch became Touching, so its age is one frame.
    EXPECT_FLOAT_EQ(t->duration, platform_test::kFrame);

    pushMotion(-100, 900); // outside the window: held at the edges
    pump();
    // A pump alone leaves last_location unchanged; only a frame updates it. The location is held
    // at the edges: x -100 gives -0.5 and y 900 gives -0.5.
    EXPECT_FLOAT_EQ(t->last_location.x, 0.25f);
    EXPECT_FLOAT_EQ(t->location.x, -0.5f);
    EXPECT_FLOAT_EQ(t->location.y, -0.5f);
    frame();
    EXPECT_FLOAT_EQ(t->duration, 2 * platform_test::kFrame);

    // The release at the top-right corner, (kWidth, 0), maps to (0.5, 0.5).
    pushButton(false, kWidth, 0);
    pump();
    EXPECT_EQ(t->type, TouchEvent::TouchEnd);
    EXPECT_FLOAT_EQ(t->location.x, 0.5f);
    EXPECT_FLOAT_EQ(t->location.y, 0.5f);
    frame();
    EXPECT_FALSE(engine.hasInputEvent(id)) << "retired after the frame that saw it end";
    // A touch id of 0 means the mapper holds no touch.
    EXPECT_EQ(view->mouseMapper()->currentTouchId(), 0);
}

// The last argument is SDL's click count. The second click starts a new touch whose taps is 2.
TEST_F(MouseMappingTest, DoubleClickMakesASecondTouchWithTwoTaps) {
    pushButton(true, 10, 10, SDL_BUTTON_LEFT, 1);
    pushButton(false, 10, 10, SDL_BUTTON_LEFT, 1);
    frame();
    pushButton(true, 10, 10, SDL_BUTTON_LEFT, 2);
    pushButton(false, 10, 10, SDL_BUTTON_LEFT, 2);
    pump();
    TouchEvent* t = touch();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, TouchEvent::TouchEnd);
    EXPECT_EQ(t->taps, 2);
}

TEST_F(MouseMappingTest, OtherButtonsAndTheWheelMakeNoEvents) {
    struct Case {
        const char* name;
        std::function<void()> input;
    };
    // Right and middle clicks, a drag with the right button held, plain movement and the wheel
    // must each queue nothing.
    const Case cases[] = {
        {"right click",
         [&] {
             pushButton(true, 50, 50, SDL_BUTTON_RIGHT);
             pushButton(false, 50, 50, SDL_BUTTON_RIGHT);
         }},
        {"middle click",
         [&] {
             pushButton(true, 50, 50, SDL_BUTTON_MIDDLE);
             pushButton(false, 50, 50, SDL_BUTTON_MIDDLE);
         }},
        {"right drag", [&] { pushMotion(60, 60, SDL_BUTTON_RMASK); }},
        {"plain movement", [&] { pushMotion(60, 60, 0); }},
        {"wheel", [&] { pushWheel(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.input();
        pump();
        EXPECT_TRUE(queued().empty());
    }
}

// A right click and a wheel step during the left press leave the touch Touching. Only the left
// release ends it.
TEST_F(MouseMappingTest, RightButtonOrWheelDuringAPressLeavesTheTouchAlone) {
    pushButton(true, 100, 100);
    frame();
    pushButton(true, 10, 10, SDL_BUTTON_RIGHT);
    pushButton(false, 10, 10, SDL_BUTTON_RIGHT);
    pushWheel(-1);
    pump();
    TouchEvent* t = touch();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, TouchEvent::Touching);
    pushButton(false, 100, 100);
    pump();
    EXPECT_EQ(t->type, TouchEvent::TouchEnd);
}

TEST_F(MouseMappingTest, EventsOfOtherWindowsAreIgnored) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // The windowID differs from the view's window, so the mapper drops the press.
    e.button.windowID = windowId() + 1000;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    push(e);
    pump();
    EXPECT_TRUE(queued().empty());
}

// A touch whose release cannot come any more is cancelled: it is seen once
// as TouchCancelled and then retired, never left Touching.
TEST_F(MouseMappingTest, TouchWhoseReleaseCannotComeIsCancelled) {
    struct Case {
        const char* name;
        std::function<void()> interruption;
        size_t queuedAfter; // the cancelled touch, plus a new one for a second press
    };
    // A second left press cancels the first touch and starts a new one, so two events are queued.
    // Focus loss or leaving the window only cancels, so one is queued.
    const Case cases[] = {
        {"second press", [&] { pushButton(true, 20, 20); }, 2},
        {"focus lost", [&] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, 1},
        {"pointer left the window", [&] { pushWindowEvent(SDL_WINDOWEVENT_LEAVE); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pushButton(true, 100, 100);
        frame();
        TouchEvent* first = touch();
        ASSERT_NE(first, nullptr);
        const int32_t firstId = first->getId();

        c.interruption();
        pump();
        EXPECT_EQ(first->type, TouchEvent::TouchCancelled);
        EXPECT_EQ(queued().size(), c.queuedAfter);
        frame();
        EXPECT_FALSE(engine.hasInputEvent(firstId)) << "retired after the frame that saw it";

        // A late release changes nothing that is gone, and nothing new starts.
        pushButton(false, 100, 100);
        pushMotion(30, 30);
        frame();
        frame();
        // Two frames pass and nothing is queued: the late release and motion with no press behind
        // them make nothing.
        EXPECT_TRUE(queued().empty());
    }
}

TEST_F(MouseMappingTest, LeavingWithTheReleaseAlreadyQueuedEndsTheTouch) {
    pushButton(true, 100, 100);
    frame();
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    // The release is already queued after the leave, so the touch ends normally with one tap
    // rather than being cancelled. Its point kWidth + 40 is held at x 0.5.
    pushButton(false, kWidth + 40, 100, SDL_BUTTON_LEFT, 1);
    pump();
    TouchEvent* t = touch();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, TouchEvent::TouchEnd);
    EXPECT_EQ(t->taps, 1);
    EXPECT_FLOAT_EQ(t->location.x, 0.5f);
}

TEST_F(MouseMappingTest, TouchDeletedByTheEngineIsNotTouchedAgain) {
    pushButton(true, 100, 100);
    frame();
    // The engine deletes the touch without telling the mapper. The motion, release and focus loss
    // that follow must not reach that deleted touch, and the mapper must be left holding none.
    engine.clearInputEvents();
    pushMotion(10, 10);
    pushButton(false, 10, 10);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(view->mouseMapper()->currentTouchId(), 0);
}

// A 320 x 480 window camera makes window world units equal pixels; a 40 x 20
// button centred at (60, -40) in that world covers pixels x 200..240 and
// y 270..290 (y counted down from the top in window coordinates).
class ButtonClickTest : public platform_test::ViewTest {
protected:
    // The game's window camera spans kWidth by kHeight world units, so one unit is one window
    // pixel. Each button callback is a recording table named for its event.
    ButtonClickTest() {
        game = new engine::Game;
        engine.pushGame(game);
        auto* camera = new engine::OrthographicCamera;
        game->getRoot()->spawn(camera);
        camera->world_size = V2(kWidth, kHeight);
        camera->clipping_planes = V2(0, 1);
        game->setWindowCamera(camera);
        button = new engine::Button;
        game->getWindow()->spawn(button);
        button->size = V2(40, 20);
        button->location = Vector3<float>(60, -40, 0);
        button->on_press = scripts.makeTable("press");
        button->on_release = scripts.makeTable("release");
        button->on_enter = scripts.makeTable("enter");
        button->on_exit = scripts.makeTable("exit");
    }

    // Only the call names are kept, cut at '(' so arguments drop. The record is cleared, so each
    // check sees only the calls made since the last one.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const std::string& call : scripts.calls)
            out.push_back(call.substr(0, call.find('(')));
        scripts.calls.clear();
        return out;
    }

    test::RecordingScriptCaller scripts;
    engine::Game* game = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(ButtonClickTest, ClickOnTheButtonPressesAndReleasesIt) {
    using Calls = std::vector<std::string>;
    // The point (220, 280) lies inside the button's pixels, x 200..240 and y 270..290.
    pushButton(true, 220, 280);
    frame();
    // The press reaches enter and then press; the release later reaches exit and then release.
    EXPECT_EQ(calls(), (Calls{"enter", "press"}));
    EXPECT_TRUE(button->pressed);
    pushButton(false, 220, 280);
    frame();
    EXPECT_EQ(calls(), (Calls{"exit", "release"}));
    EXPECT_FALSE(button->pressed);
}

TEST_F(ButtonClickTest, ClickBesideTheButtonReachesNoCallback) {
    // x 100 is left of the button's 200..240, so no callback is reached.
    pushButton(true, 100, 280);
    frame();
    pushButton(false, 100, 280);
    frame();
    EXPECT_TRUE(calls().empty());
}

} // namespace
