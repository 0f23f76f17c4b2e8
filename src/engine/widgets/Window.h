#pragma once
// A UI widget: a sprite laid out inside its owner window by `anchor`, hit by
// touches (with enter, hover, exit, press and release callbacks into
// scripts) and handing the frame's input down its own window tree. Every
// game's window tree has a plain Window at its top.
//
// Input: the game calls onInputEvents on the top window once per frame with
// the frame's copy of the event set. Each window runs its hit test
// (handleTouch), then its script hook "onInputEvents", then its child
// windows in list order; after each of its own stages the events marked
// eaten are removed, so a touch a parent eats reaches neither its children
// nor anything later in the frame.
//
// Callbacks run in the middle of these walks and may destroy this window,
// its owners or the game, spawn or re-own actors: slots are read afresh
// through bounds-checked access (null ones skipped), and a stage stops as
// soon as this window has been deleted.

#include "engine/ScriptValue.h"
#include "engine/input/InputEventSet.h"
#include "engine/widgets/Anchor.h"
#include "engine/widgets/SpriteActor.h"

namespace engine {

namespace input {
class TouchEvent;
}
class WindowInputWalk;

class Window : public SpriteActor {
    ZV_DECLARE_CLASS()
public:
    Window();
    // Releases weak references, then the five callback references, then the
    // actor.
    ~Window() override;

    // The sprite's initialize, then hovering, pressed and eats_input false.
    void initialize() override;
    // The actor's tick (texture, actions, script "tick"), then applyAnchor.
    void tick(float dt) override;

    // The window tree's input stage, from this window down: a walk
    // (WindowInputWalk, with no recursion per level) visits this window with
    // owner step dt, then the windows below it. Each visit (visitInput) runs,
    // with d = delta_time_factor * dt and stopping as soon as the window is
    // destroyed or `events` is empty: the hit test (eaten events removed when
    // it marked one); the script hook "onInputEvents" (window, copy of the
    // set, d) (eaten events removed when it ran without error); then each
    // owned Window is visited with owner step d, over the slots present when
    // its stages ended. Each hit test takes its owner's transform at the
    // time of the test: taken afresh when a callback ran since it was last
    // taken. Subclasses change their part of the walk through visitInput
    // (the walk calls no onInputEvents below the window it starts from).
    virtual void onInputEvents(input::InputEventSet& events, float dt) final;
    // The hit test and the hover/press state machine for the first touch
    // event of `events` (in id order; events of other kinds are passed
    // over). True when it marked that touch eaten (eats_input and the touch
    // pressed or released the window). No touch: false, nothing changes.
    // dt is not used.
    virtual bool handleTouch(input::InputEventSet& events, float dt);
    // Each calls the function held in on_enter, on_hover, on_exit, on_press
    // or on_release with this window as its only argument. Any other value
    // is ignored; a script error is logged by the scripting layer.
    virtual void onEnter();
    virtual void onHover();
    virtual void onExit();
    virtual void onPress();
    virtual void onRelease();

    // Layout: under an owner that is a Window, with both anchor points other
    // than Anchor_Unknown, location becomes (b - a + offset) in x and y and
    // offset z in z, where a is this window's local_anchor point and b the
    // owner's owner_anchor point (unscaled sizes). Otherwise nothing changes.
    void applyAnchor();

    // True when `touch` (its window location for this window's game, taken
    // into the owner's space) lies within location +- size * scale / 2 on x
    // and y, borders included. Rotation is ignored; a NaN, or a negative
    // size * scale on an axis, is never inside.
    bool isInside(input::TouchEvent& touch) const;
    // The same with the world-to-owner transform and the game given.
    bool isInside(input::TouchEvent& touch, const Matrix4<float>& worldToOwner,
                  const Game* game) const;

    engine::Anchor anchor;
    // The current touch is over the window.
    bool hovering = false;
    // A touch that started on the window has not ended.
    bool pressed = false;
    // The window marks the touches it presses or releases as eaten.
    bool eats_input = false;
    // Script values; only functions are called.
    ScriptValue on_enter;
    ScriptValue on_hover;
    ScriptValue on_exit;
    ScriptValue on_press;
    ScriptValue on_release;

protected:
    // This window's visit in `walk` with owner step `dt` (see onInputEvents):
    // its own stages, then walk.visitChildren. Dialog hands its visit to its
    // active dialog instead.
    virtual void visitInput(WindowInputWalk& walk, input::InputEventSet& events, float dt);

private:
    friend class WindowInputWalk;
    // handleTouch with the world-to-owner transform and the game given.
    bool hitTest(input::InputEventSet& events, const Matrix4<float>& worldToOwner,
                 const Game* game);
};

} // namespace engine
