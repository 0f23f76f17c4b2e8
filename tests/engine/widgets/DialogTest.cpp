// Modal dialogs: a dialog spawned under a dialog takes all of its owner's
// input until it is destroyed, and the owner's pointer to it never dangles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"

namespace {

using engine::Dialog;
using engine::Window;
using widgets_test::TouchEvent;
using widgets_test::V2;
using widgets_test::V3;
using Names = std::vector<std::string>;

// A 200 x 200 dialog at the origin (script "dialog", callbacks "d...")
// holding a 20 x 20 button at (50, 50) (callbacks "b...").
class DialogTest : public widgets_test::WidgetTest {
protected:
    DialogTest() {
        dialog = spawn<Dialog>(top, V2(200, 200), V3(0, 0, 0));
        dialog->lua = scripts.makeTable("dialog");
        attachCallbacks(dialog, "d");
        button = spawn<engine::Button>(dialog, V2(20, 20), V3(50, 50, 0));
        attachCallbacks(button, "b");
        scripts.calls.clear();
    }

    // A 100 x 100 dialog at the owner's origin with callbacks prefix + "...".
    Dialog* child(engine::ActorBase* owner, const std::string& prefix) {
        auto* d = new Dialog;
        attachCallbacks(d, prefix);
        owner->spawn(d);
        d->size = V2(100, 100);
        return d;
    }

    // One frame with the touch at (x, y).
    Names touchAt(TouchEvent::InputType type, float x, float y) {
        scripts.calls.clear();
        set(touch, type, x, y);
        touch.eaten = false;
        frame({&touch});
        return names();
    }

    Dialog* dialog;
    engine::Button* button;
    TouchEvent touch;
};

TEST_F(DialogTest, ChildDialogTakesAllInputAndTheHoveredOwnerExitsAtOnce) {
    EXPECT_EQ(touchAt(TouchEvent::Touching, 50, 50),
              (Names{"denter", "dialog:onInputEvents", "benter"}));

    scripts.calls.clear();
    auto* modal = new Dialog;
    modal->lua = scripts.makeTable("modal");
    attachCallbacks(modal, "m");
    dialog->spawn(modal);
    modal->size = V2(100, 100);
    EXPECT_EQ(names(), (Names{"modal:initialize", "modal:created", "dexit"}));
    EXPECT_FALSE(dialog->hovering);
    EXPECT_EQ(dialog->getActiveDialog(), modal);
    EXPECT_EQ(dialog->active_dialog.get(), modal);

    // The owner's own hit test, script and other children get nothing; the
    // modal's step is scaled by the owner's time factor on the way.
    dialog->delta_time_factor = 2.0f;
    scripts.calls.clear();
    set(touch, TouchEvent::Touching, 50, 50);
    frame({&touch}, top, 0.25f);
    EXPECT_EQ(scripts.calls,
              (Names{"menter(object)", "modal:onInputEvents(object,events[1],0.5)"}));
    EXPECT_TRUE(button->hovering); // left from before: the button saw nothing
}

TEST_F(DialogTest, DestroyingTheActiveDialogGivesTheOwnerItsInputBack) {
    Dialog* modal = child(dialog, "m");
    EXPECT_EQ(touchAt(TouchEvent::TouchStart, 50, 50), (Names{"menter", "mpress"}));
    modal->destroy();
    EXPECT_EQ(dialog->active_dialog.get(), nullptr);
    EXPECT_EQ(touchAt(TouchEvent::TouchStart, 50, 50),
              (Names{"denter", "dpress", "dialog:onInputEvents", "benter", "bpress"}));
    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(touchAt(TouchEvent::TouchEnd, 50, 50),
              (Names{"dexit", "drelease", "dialog:onInputEvents", "bexit", "brelease"}));
}

TEST_F(DialogTest, DialogThatClosesItselfOnReleaseHandsInputBackFromTheNextFrame) {
    Dialog* modal = child(dialog, "m");
    scripts.inFunction = [&](const std::string& name) {
        if (name == "mrelease") modal->destroy();
    };
    EXPECT_EQ(touchAt(TouchEvent::TouchStart, 0, 0), (Names{"menter", "mpress"}));
    EXPECT_EQ(touchAt(TouchEvent::TouchEnd, 0, 0), (Names{"mexit", "mrelease"}));
    EXPECT_EQ(dialog->getActiveDialog(), nullptr);
    EXPECT_EQ(touchAt(TouchEvent::TouchStart, 0, 0),
              (Names{"denter", "dpress", "dialog:onInputEvents"}));
}

// A modal dialog moved out from under its owner and deleted there: the
// owner neither routes input to it nor touches it after the purge.
TEST_F(DialogTest, ActiveDialogMovedAwayOrDeletedReadsAsGone) {
    Dialog* modal = child(dialog, "m");
    ASSERT_EQ(dialog->getActiveDialog(), modal);
    modal->setOwner(top);
    EXPECT_EQ(dialog->getActiveDialog(), nullptr);
    modal->destroy();
    EXPECT_EQ(touchAt(TouchEvent::TouchStart, 50, 50),
              (Names{"denter", "dpress", "dialog:onInputEvents", "benter", "bpress"}));

    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(dialog->active_dialog.get(), nullptr);
    EXPECT_EQ(touchAt(TouchEvent::TouchEnd, 50, 50),
              (Names{"dexit", "drelease", "dialog:onInputEvents", "bexit", "brelease"}));
}

TEST_F(DialogTest, SecondChildDialogWaitsAndThenGetsInputAsAnOrdinaryChild) {
    Dialog* first = child(dialog, "1");
    child(dialog, "2");
    EXPECT_EQ(dialog->getActiveDialog(), first);
    EXPECT_EQ(touchAt(TouchEvent::Touching, 0, 0), (Names{"1enter"}));

    first->destroy();
    EXPECT_EQ(dialog->getActiveDialog(), nullptr);
    EXPECT_EQ(touchAt(TouchEvent::Touching, 0, 0),
              (Names{"denter", "dialog:onInputEvents", "2enter"}));
}

TEST_F(DialogTest, OnlyADialogOwnerHandsOverAndOnlyAHoveringOneExits) {
    auto* plain = spawn<Window>(top, V2(50, 50), V3(0, 0, 0));
    attachCallbacks(plain, "w");
    plain->hovering = true;
    Dialog* underWindow = child(plain, "u");
    EXPECT_TRUE(plain->hovering);
    EXPECT_EQ(underWindow->getActiveDialog(), nullptr);

    scripts.calls.clear();
    Dialog* modal = child(dialog, "m");
    EXPECT_TRUE(scripts.calls.empty()); // the owner was not hovering
    EXPECT_EQ(dialog->getActiveDialog(), modal);
}

TEST_F(DialogTest, OwnersExitCallbackThatDestroysTheNewDialogKeepsTheOwnerInCharge) {
    touchAt(TouchEvent::Touching, 50, 50);
    Dialog* modal = nullptr;
    scripts.inFunction = [&](const std::string& name) {
        if (name == "dexit" && modal) modal->destroy();
    };
    modal = new Dialog;
    dialog->spawn(modal);
    EXPECT_TRUE(modal->isDestroyed());
    EXPECT_EQ(dialog->getActiveDialog(), nullptr);
    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(touchAt(TouchEvent::Touching, 50, 50),
              (Names{"denter", "dialog:onInputEvents", "bhover"}));
}

TEST_F(DialogTest, DestroyingTheOwnerTakesItsModalDialogAlong) {
    Dialog* modal = child(dialog, "m");
    dialog->destroy();
    EXPECT_TRUE(modal->isDestroyed());
    EXPECT_EQ(dialog->active_dialog.get(), nullptr);
    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_TRUE(touchAt(TouchEvent::TouchStart, 50, 50).empty());
}

} // namespace
