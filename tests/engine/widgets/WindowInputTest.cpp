// The window tree's input stage: stage order and time steps, eaten touches
// stopping at the window that eats them, the choice of the touch that is
// examined, and callbacks that change the tree in the middle of the walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/ScrollWheelEvent.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Window.h"

namespace {

using engine::Button;
using engine::Window;
using widgets_test::TouchEvent;
using widgets_test::V2;
using widgets_test::V3;
using Names = std::vector<std::string>;

// Under the top window: a 100 x 100 panel at the origin (script "panel",
// callbacks "p..."), holding a 20 x 20 child at (10, 10) (script "child",
// callbacks "c..."); then a 20 x 20 sibling of the panel at (10, 10)
// (callbacks "s..."). The point (10, 10) is inside all three.
class WindowInputTest : public widgets_test::WidgetTest {
protected:
    template <class Panel = Window>
    void build() {
        panel = spawn<Panel>(top, V2(100, 100), V3(0, 0, 0));
        panel->lua = scripts.makeTable("panel");
        attachCallbacks(panel, "p");
        child = spawn<Window>(panel, V2(20, 20), V3(10, 10, 0));
        child->lua = scripts.makeTable("child");
        attachCallbacks(child, "c");
        sibling = spawn<Window>(top, V2(20, 20), V3(10, 10, 0));
        attachCallbacks(sibling, "s");
        scripts.calls.clear();
    }

    Window* panel = nullptr;
    Window* child = nullptr;
    Window* sibling = nullptr;
    TouchEvent touch;
};

TEST_F(WindowInputTest, ParentHitTestAndScriptRunBeforeChildrenWithScaledSteps) {
    build();
    top->delta_time_factor = 2.0f;
    panel->delta_time_factor = 0.5f;
    child->delta_time_factor = 3.0f;
    set(touch, TouchEvent::TouchStart, 10, 10);
    const auto left = frame({&touch}, top, 0.25f);
    EXPECT_EQ(scripts.calls, (Names{"penter(object)", "ppress(object)",
                                    "panel:onInputEvents(object,events[1],0.25)", "center(object)",
                                    "cpress(object)", "child:onInputEvents(object,events[1],0.75)",
                                    "senter(object)", "spress(object)"}));
    EXPECT_EQ(left.size(), 1u);
}

TEST_F(WindowInputTest, EmptySetOrDestroyedWindowRunsNoStage) {
    build();
    frame({});
    EXPECT_TRUE(scripts.calls.empty());

    panel->destroy();
    scripts.calls.clear();
    set(touch, TouchEvent::TouchStart, 10, 10);
    frame({&touch}, panel);
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_FALSE(panel->hovering);
}

// A pressed Button eats every event of its touch: its own script, its
// children, its later siblings and the game's later stages see none of it.
TEST_F(WindowInputTest, ButtonEatsItsTouchBeforeAnyoneElseSeesIt) {
    build<Button>();
    struct Case {
        TouchEvent::InputType type;
        V2 point;
        Names calls;
    };
    const Case cases[] = {
        {TouchEvent::TouchStart, V2(10, 10), {"penter", "ppress"}},
        {TouchEvent::Touching, V2(10, 10), {"phover"}},
        {TouchEvent::Touching, V2(-100, -100), {"pexit"}},
        {TouchEvent::Touching, V2(10, 10), {"penter", "ppress"}},
        {TouchEvent::TouchEnd, V2(10, 10), {"pexit", "prelease"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        scripts.calls.clear();
        set(touch, c.type, c.point.x, c.point.y);
        touch.eaten = false;
        EXPECT_TRUE(frame({&touch}).empty());
        EXPECT_EQ(names(), c.calls);
    }

    // Not pressed any more: a touch that only hovers passes through.
    scripts.calls.clear();
    set(touch, TouchEvent::Touching, 10, 10);
    touch.eaten = false;
    EXPECT_EQ(frame({&touch}).size(), 1u);
    EXPECT_EQ(names(),
              (Names{"penter", "panel:onInputEvents", "center", "child:onInputEvents", "senter"}));
}

TEST_F(WindowInputTest, EventsTheScriptMarksEatenAreRemovedOnlyWhenItRanCleanly) {
    build();
    scripts.onCall = [&](const std::string& member) {
        if (member == "onInputEvents") touch.eaten = true;
    };
    set(touch, TouchEvent::Touching, 10, 10);
    EXPECT_TRUE(frame({&touch}).empty());
    EXPECT_EQ(names(), (Names{"penter", "panel:onInputEvents"}));

    // A script error: the stage counts as not run and the event stays.
    scripts.answer = false;
    scripts.calls.clear();
    touch.eaten = false;
    set(touch, TouchEvent::Touching, 10, 10);
    EXPECT_EQ(frame({&touch}, panel).size(), 1u);
    EXPECT_EQ(names(), (Names{"phover", "panel:onInputEvents", "center", "child:onInputEvents"}));
}

// A key held down stays queued ahead of later touches; it must not hide
// them from the widgets.
TEST_F(WindowInputTest, KeyOrScrollQueuedBeforeATouchDoesNotHideIt) {
    build<Button>();
    engine::input::KeyEvent key;
    engine::input::ScrollWheelEvent wheel;
    TouchEvent later;
    ASSERT_LT(key.getId(), later.getId());
    set(later, TouchEvent::TouchStart, 10, 10);
    const auto left = frame({&key, &wheel, &later});
    // The rest of the tree sees the key and the wheel but not the touch.
    EXPECT_EQ(names(), (Names{"penter", "ppress", "panel:onInputEvents", "child:onInputEvents"}));
    EXPECT_EQ(left, (engine::input::InputEventSet{&key, &wheel}));
}

TEST_F(WindowInputTest, OnlyTheFirstTouchIsExamined) {
    build();
    TouchEvent second;
    set(touch, TouchEvent::TouchStart, -100, -100);
    set(second, TouchEvent::TouchStart, 10, 10);
    frame({&touch, &second});
    EXPECT_EQ(names(), (Names{"panel:onInputEvents", "child:onInputEvents"}));
}

TEST_F(WindowInputTest, FrameWithoutTouchLeavesTheStateAlone) {
    build();
    panel->hovering = true;
    panel->pressed = true;
    panel->eats_input = true;
    engine::input::KeyEvent key;
    engine::input::InputEventSet events{&key};
    EXPECT_FALSE(panel->handleTouch(events, 0.0f));
    EXPECT_TRUE(panel->hovering);
    EXPECT_TRUE(panel->pressed);
    EXPECT_FALSE(key.eaten);
    EXPECT_TRUE(scripts.calls.empty());
}

TEST_F(WindowInputTest, CallbackThatDestroysItsWindowEndsOnlyThatWindowsStage) {
    build();
    scripts.inFunction = [&](const std::string& name) {
        if (name == "penter") panel->destroy();
    };
    set(touch, TouchEvent::TouchStart, 10, 10);
    frame({&touch});
    // The machine finishes for the panel; its script and child get nothing;
    // the later sibling still does.
    EXPECT_EQ(names(),
              (Names{"penter", "panel:destroy", "child:destroy", "ppress", "senter", "spress"}));
    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(top->getOwned(0), sibling);

    scripts.calls.clear();
    set(touch, TouchEvent::TouchEnd, 10, 10);
    frame({&touch});
    EXPECT_EQ(names(), (Names{"sexit", "srelease"}));
}

TEST_F(WindowInputTest, CallbackThatDeletesItsWindowIsSafe) {
    build();
    Window* second = spawn<Window>(panel, V2(20, 20), V3(10, 10, 0));
    attachCallbacks(second, "2");
    scripts.calls.clear();
    scripts.inFunction = [&](const std::string& name) {
        if (name == "center") delete child;
    };
    set(touch, TouchEvent::TouchStart, 10, 10);
    frame({&touch});
    EXPECT_EQ(names(), (Names{"penter", "ppress", "panel:onInputEvents", "center", "2enter",
                              "2press", "senter", "spress"}));
    EXPECT_EQ(panel->getOwned(0), nullptr);

    scripts.calls.clear();
    set(touch, TouchEvent::TouchEnd, 10, 10);
    frame({&touch});
    EXPECT_EQ(names(), (Names{"pexit", "prelease", "panel:onInputEvents", "2exit", "2release",
                              "sexit", "srelease"}));
}

// A callback that moves an owner of windows still to be visited: their hit
// tests take the moved owner, so a touch no longer over them reaches none.
TEST_F(WindowInputTest, HitTestsAfterACallbackTakeTheMovedOwner) {
    struct Case {
        const char* moved;
        Names calls;
    };
    const Case cases[] = {
        {"panel",
         {"penter", "ppress", "panel:onInputEvents", "center", "cpress", "child:onInputEvents",
          "senter", "spress"}},
        {"top",
         {"penter", "ppress", "panel:onInputEvents", "center", "cpress", "child:onInputEvents"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        build();
        // Over the child, and pressed by the same touch unless it moved.
        Window* other = spawn<Window>(panel, V2(20, 20), V3(10, 10, 0));
        attachCallbacks(other, "o");
        scripts.calls.clear();
        Window* moved = std::string(c.moved) == "panel" ? panel : top;
        scripts.inFunction = [&](const std::string& name) {
            if (name == "cpress") moved->location = V3(1000, 1000, 0);
        };
        set(touch, TouchEvent::TouchStart, 10, 10);
        frame({&touch});
        EXPECT_EQ(names(), c.calls);
        EXPECT_FALSE(other->hovering);
        EXPECT_FALSE(other->pressed);
        scripts.inFunction = nullptr;
        top->location = V3(0, 0, 0);
        for (Window* window : {panel, sibling})
            window->destroy();
        engine::ActorBase::removeDestroyedOwned(&root);
    }
}

TEST_F(WindowInputTest, WindowsSpawnedDuringTheWalkWaitForTheNextFrame) {
    build();
    Window* spawned = nullptr;
    scripts.inFunction = [&](const std::string& name) {
        if (name != "cpress") return;
        // Enough windows to move the panel's list in memory while the panel
        // walks it.
        for (int i = 0; i < 16; ++i) {
            spawned = spawn<Window>(panel, V2(20, 20), V3(10, 10, 0));
            attachCallbacks(spawned, "n");
        }
    };
    set(touch, TouchEvent::TouchStart, 10, 10);
    frame({&touch});
    EXPECT_EQ(names(), (Names{"penter", "ppress", "panel:onInputEvents", "center", "cpress",
                              "child:onInputEvents", "senter", "spress"}));
    ASSERT_NE(spawned, nullptr);
    EXPECT_FALSE(spawned->hovering);

    scripts.calls.clear();
    set(touch, TouchEvent::Touching, 10, 10);
    frame({&touch});
    EXPECT_TRUE(spawned->hovering);
    EXPECT_EQ(std::count(scripts.calls.begin(), scripts.calls.end(), "nenter(object)"), 16);
}

// A window tree nested 100,000 deep, each level 1 unit to the right of its
// owner: one touch walks down to the innermost window without a call-stack
// frame per level, and presses exactly the windows it is inside.
TEST_F(WindowInputTest, DeeplyNestedWindowsTakeATouchWithoutRecursion) {
    constexpr int kDepth = 100000;
    // Built from the innermost window outwards (each new owner has no owner
    // yet, so setOwner's cycle check stays short), then put under the top.
    std::vector<Window*> chain(kDepth);
    for (int i = kDepth - 1; i >= 0; --i) {
        auto* window = new Window;
        window->size = V2(i < kDepth - 1 ? 1e9f : 2.0f, 2.0f);
        window->location = V3(i == 0 ? 0.0f : 1.0f, 0, 0);
        if (i < kDepth - 1) {
            ASSERT_TRUE(chain[i + 1]->setOwner(window));
        }
        chain[i] = window;
    }
    ASSERT_TRUE(chain.front()->setOwner(top));
    set(touch, TouchEvent::TouchStart, kDepth - 1, 0);
    frame({&touch});
    EXPECT_TRUE(chain.front()->pressed);
    EXPECT_TRUE(chain.back()->pressed) << "the innermost window, at x = depth - 1";
    chain.back()->location = V3(4, 0, 0);
    set(touch, TouchEvent::TouchStart, kDepth - 1, 0);
    frame({&touch});
    EXPECT_FALSE(chain.back()->pressed) << "moved away from the touch";
    EXPECT_TRUE(chain[kDepth - 2]->pressed);
}

} // namespace
