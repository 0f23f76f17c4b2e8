// A window's hit test and its touch state machine: which callbacks a touch
// sequence fires, in which order, and where a touch counts as inside.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Window.h"

namespace {

using engine::Window;
using widgets_test::TouchEvent;
using widgets_test::V2;
using widgets_test::V3;
using Names = std::vector<std::string>;

// Short names for the touch states used in the case tables below.
constexpr auto Start = TouchEvent::TouchStart;
constexpr auto Moving = TouchEvent::Touching;
constexpr auto End = TouchEvent::TouchEnd;
constexpr auto Cancel = TouchEvent::TouchCancelled;
constexpr auto Unknown = TouchEvent::TouchUnknown;

// A 40 x 20 window centred on (100, 50) under the top window.
class WindowTouchTest : public widgets_test::WidgetTest {
protected:
    // The box spans x 80 to 120 and y 40 to 60 in the top window's space, with borders inside, as
    // the hit-test cases show.
    WindowTouchTest() {
        window = spawn<Window>(top, V2(40, 20), V3(100, 50, 0));
        attachCallbacks(window);
    }

    // One frame with `touch` at a point inside the window or well outside.
    void step(TouchEvent::InputType type, bool inside) {
        // Inside is the window's centre. (-60, -60) is far outside the box in both axes.
        if (inside)
            set(touch, type, 100, 50);
        else
            set(touch, type, -60, -60);
        frame({&touch});
    }

    Window* window;
    TouchEvent touch;
};

TEST_F(WindowTouchTest, TouchSequencesFireTheCallbacksInOrder) {
    struct Step {
        TouchEvent::InputType type;
        bool inside;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Names calls;
        bool pressedAfter;
    };
    // A value outside the named states. A single step with it inside fires only "enter".
    const auto stateSeven = static_cast<TouchEvent::InputType>(7);
    // Worked case, drag out and back in: Start inside fires enter and press; Moving out fires exit
    // but keeps the press; Moving back in fires enter and press again; End inside fires exit and
    // release.
    const Case cases[] = {
        {"press and release inside",
         {{Start, true}, {End, true}},
         {"enter", "press", "exit", "release"},
         false},
        {"drag out and back in",
         {{Start, true},
          {Moving, true},
          {Moving, false},
          {Moving, true},
          {Moving, true},
          {End, true}},
         {"enter", "press", "hover", "exit", "enter", "press", "hover", "exit", "release"},
         false},
        {"release outside",
         {{Start, true}, {Moving, false}, {End, false}},
         {"enter", "press", "exit"},
         false},
        {"cancel while hovering",
         {{Start, true}, {Cancel, true}},
         {"enter", "press", "exit"},
         false},
        {"cancel outside",
         {{Start, true}, {Moving, false}, {Cancel, false}},
         {"enter", "press", "exit"},
         false},
        {"start outside then slide in",
         {{Start, false}, {Moving, true}, {Moving, true}, {End, true}},
         {"enter", "hover", "exit"},
         false},
        {"end never seen, next touch starts outside",
         {{Start, true}, {Start, false}, {Moving, true}, {End, true}},
         {"enter", "press", "exit", "enter", "exit"},
         false},
        {"unknown state hovers but never presses",
         {{Unknown, true}, {Unknown, true}, {Unknown, false}},
         {"enter", "hover", "exit"},
         false},
        {"unknown state keeps a press",
         {{Start, true}, {Unknown, false}, {Moving, true}, {End, true}},
         {"enter", "press", "exit", "enter", "press", "exit", "release"},
         false},
        {"press then leave keeps the press",
         {{Start, true}, {Moving, false}},
         {"enter", "press", "exit"},
         true},
        {"unrecognised state value acts as unknown", {{stateSeven, true}}, {"enter"}, false},
    };
    // Each case resets the state and the record, while the steps inside a case carry the window's
    // state from frame to frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->hovering = false;
        window->pressed = false;
        scripts.calls.clear();
        for (const Step& s : c.steps)
            step(s.type, s.inside);
        EXPECT_EQ(names(), c.calls);
        EXPECT_EQ(window->pressed, c.pressedAfter);
    }
}

TEST_F(WindowTouchTest, CallbacksGetTheWindowAndSeeTheNewState) {
    bool hoveringInEnter = false;
    bool pressedInPress = true;
    bool pressedInRelease = true;
    // Records the state seen inside each callback. The window is already hovering in enter and
    // pressed in press, and no longer pressed in release.
    scripts.inFunction = [&](const std::string& name) {
        if (name == "enter") hoveringInEnter = window->hovering;
        if (name == "press") pressedInPress = window->pressed;
        if (name == "release") pressedInRelease = window->pressed;
    };
    step(Start, true);
    step(End, true);
    EXPECT_TRUE(hoveringInEnter);
    EXPECT_TRUE(pressedInPress);
    EXPECT_FALSE(pressedInRelease);
    EXPECT_EQ(scripts.calls[0], "enter(object)");
    // Four callbacks fired, enter, press, exit and release, and each was given the window itself.
    ASSERT_EQ(scripts.objects.size(), 4u);
    for (engine::class_base* object : scripts.objects)
        EXPECT_EQ(object, window);
}

TEST_F(WindowTouchTest, EmptyCallbacksAreSkippedAndTheMachineStillRuns) {
    // A reset callback is skipped without a call, yet hovering and pressed still change, and the
    // later exit and release still fire.
    window->on_enter.reset();
    window->on_press.reset();
    step(Start, true);
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_TRUE(window->hovering);
    EXPECT_TRUE(window->pressed);
    step(End, true);
    EXPECT_EQ(names(), (Names{"exit", "release"}));
}

// Only a window that eats input marks the touches it presses or releases,
// and it keeps eating the touch wherever it goes while pressed.
TEST_F(WindowTouchTest, EatingWindowConsumesItsTouchFromPressToRelease) {
    struct Case {
        TouchEvent::InputType type;
        bool inside;
        bool eaten;
    };
    // The window eats only while pressed. A cancel ends the press without eating, and an End
    // outside neither releases nor eats.
    const Case cases[] = {
        {Moving, true, false}, // hovering only
        {Start, false, false}, // a press elsewhere
        {Start, true, true},   // presses it
        {Moving, false, true}, // dragged away, still pressed
        {Moving, true, true},  // back in
        {End, true, true},     // releases it
        {Start, false, false}, // the next touch, elsewhere
        {Start, true, true},   // presses it again
        {Cancel, true, false}, // a cancel neither presses nor releases
        {Start, true, true},   //
        {End, false, false},   // ended outside: no release
    };
    window->eats_input = true;
    for (const Case& c : cases) {
        // Names the row by its state and place, since several rows share a state.
        SCOPED_TRACE(testing::Message() << c.type << (c.inside ? " inside" : " outside"));
        if (c.inside)
            set(touch, c.type, 100, 50);
        else
            set(touch, c.type, -60, -60);
        // Cleared for each row, so the check sees only what this handleTouch call marked.
        touch.eaten = false;
        engine::input::InputEventSet events{&touch};
        EXPECT_EQ(window->handleTouch(events, 0.0f), c.eaten);
        EXPECT_EQ(touch.eaten, c.eaten);
    }

    // With eats_input off, even a press inside is neither reported nor marked as eaten.
    window->eats_input = false;
    set(touch, Start, 100, 50);
    touch.eaten = false;
    engine::input::InputEventSet events{&touch};
    EXPECT_FALSE(window->handleTouch(events, 0.0f));
    EXPECT_FALSE(touch.eaten);
}

// Hit test geometry: the window's own box in its owner's space, borders
// included, its own rotation ignored.
TEST_F(WindowTouchTest, HitTestCoversTheScaledBoxInTheOwnersSpace) {
    // A zero-size owner whose location, scale and rotation are varied so that w's hit test is
    // taken in the owner's space.
    auto* owner = spawn<Window>(top, V2(0, 0), V3(0, 0, 0));
    auto* w = spawn<Window>(owner);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        V3 ownerLocation, ownerScale;
        float ownerDegrees;
        V3 location;
        V2 size;
        V3 scale;
        float degrees;
        V2 point;
        bool inside;
    };
    const V3 o(0, 0, 0);
    const V3 one(1, 1, 1);
    const V3 at(100, 50, 0);
    const V2 box(40, 20);
    // Worked values: the 40 x 20 box at (100, 50) spans 80 to 120 by 40 to 60, and x scale 2
    // widens it to 60 to 140. An owner at 50 with scale 2 puts w at 70 and 10 wide at 20, so it
    // covers 60 to 80. An owner rotated 90 degrees carries w's (30, 0) to (0, 30).
    const Case cases[] = {
        {"centre", o, one, 0, at, box, one, 0, V2(100, 50), true},
        {"top right corner", o, one, 0, at, box, one, 0, V2(120, 60), true},
        {"bottom left corner", o, one, 0, at, box, one, 0, V2(80, 40), true},
        {"right of the box", o, one, 0, at, box, one, 0, V2(120.5f, 50), false},
        {"above the box", o, one, 0, at, box, one, 0, V2(100, 60.5f), false},
        {"left of the box", o, one, 0, at, box, one, 0, V2(79.5f, 50), false},
        {"below the box", o, one, 0, at, box, one, 0, V2(100, 39.5f), false},
        {"zero size at its location", o, one, 0, at, V2(0, 0), one, 0, V2(100, 50), true},
        {"zero size elsewhere", o, one, 0, at, V2(0, 0), one, 0, V2(100.5f, 50), false},
        {"own scale widens", o, one, 0, at, box, V3(2, 1, 1), 0, V2(139, 50), true},
        {"own scale limit", o, one, 0, at, box, V3(2, 1, 1), 0, V2(140.5f, 50), false},
        {"negative x scale", o, one, 0, at, box, V3(-1, 1, 1), 0, V2(100, 50), false},
        {"negative y scale", o, one, 0, at, box, V3(1, -1, 1), 0, V2(100, 50), false},
        {"own rotation ignored", o, one, 0, at, box, one, 45, V2(119, 59), true},
        {"owner moved and scaled", V3(50, 0, 0), V3(2, 2, 1), 0, V3(10, 0, 0), V2(10, 10), one, 0,
         V2(80, 0), true},
        {"owner moved and scaled, outside", V3(50, 0, 0), V3(2, 2, 1), 0, V3(10, 0, 0), V2(10, 10),
         one, 0, V2(81, 0), false},
        {"owner rotated", o, one, 90, V3(30, 0, 0), V2(10, 4), one, 0, V2(0, 30), true},
        {"owner rotated, unrotated point", o, one, 90, V3(30, 0, 0), V2(10, 4), one, 0, V2(30, 0),
         false},
        {"NaN location", o, one, 0, V3(nan, 50, 0), box, one, 0, V2(100, 50), false},
        {"NaN size", o, one, 0, at, V2(nan, 20), one, 0, V2(100, 50), false},
    };
    TouchEvent t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->location = c.ownerLocation;
        owner->scale = c.ownerScale;
        // Rotation is set in every case because the cases reuse the same two windows.
        owner->setRotationDegrees(V3(0, 0, c.ownerDegrees));
        w->location = c.location;
        w->size = c.size;
        w->scale = c.scale;
        w->setRotationDegrees(V3(0, 0, c.degrees));
        set(t, Start, c.point.x, c.point.y);
        // Calls the hit test directly, without a frame, so no callback runs.
        EXPECT_EQ(w->isInside(t), c.inside);
    }
}

TEST_F(WindowTouchTest, HitTestLooksThroughTheWindowCamera) {
    camera->location = V3(100, 50, 0);
    // At zoom 4 the 256-pixel screen spans 64 world units. An 80-pixel offset is therefore 20
    // units, exactly the box's half-width, and 84 pixels is 21 units, past it.
    camera->zoom_factor = 4.0f;
    set(touch, Start, 0, 0); // the screen's centre: the camera's point
    EXPECT_TRUE(window->isInside(touch));
    set(touch, Start, 80, 40); // a quarter of the way: 20 and 10 world units off
    EXPECT_TRUE(window->isInside(touch));
    set(touch, Start, 84, 40);
    EXPECT_FALSE(window->isInside(touch));
}

// Without a window camera the normalised location itself is used: a 1 x 1
// window at the origin covers the whole screen.
TEST_F(WindowTouchTest, WithoutWindowCameraAUnitWindowCoversTheScreen) {
    // set divides by 256, so (128, 128) becomes (0.5, 0.5), on the edge of the unit box at the
    // origin, and 129 lies just past it.
    game.setWindowCamera(nullptr);
    window->location = V3(0, 0, 0);
    window->size = V2(1, 1);
    for (const V2 corner : {V2(128, 128), V2(-128, -128), V2(-128, 128), V2(0, 0)}) {
        set(touch, Start, corner.x, corner.y);
        EXPECT_TRUE(window->isInside(touch));
    }
    set(touch, Start, 129, 0);
    EXPECT_FALSE(window->isInside(touch));
}

TEST_F(WindowTouchTest, HiddenWindowsAreHitLikeVisibleOnes) {
    // Hiding does not stop the hit test or the callbacks.
    window->setHiddenRecursive(true);
    step(Start, true);
    EXPECT_EQ(names(), (Names{"enter", "press"}));
}

} // namespace
