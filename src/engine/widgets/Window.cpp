/*
 * Implements a window's part in the input walk, its touch state machine and its anchored layout.
 * visitInput runs the hit test, then the script hook, then queues the children in the walk,
 * removing eaten events after each stage. hitTest drives hovering and pressed from the first touch
 * and fires the script callbacks. applyAnchor runs on each tick and places the window against its
 * owner.
 */
#include "engine/widgets/Window.h"

#include "engine/Game.h"
#include "engine/ScriptCalls.h"
#include "engine/WeakRef.h"
#include "engine/input/TouchEvent.h"
#include "engine/widgets/WindowInputWalk.h"

namespace engine {

ZV_DEFINE_CLASS(Window, SpriteActor, "Window")

namespace {
// The first touch of the set in id order; null when it holds none.
input::TouchEvent* firstTouch(const input::InputEventSet& events) {
    for (input::InputEvent* event : events)
        if (auto* touch = kindCast<input::TouchEvent>(event)) return touch;
    return nullptr;
}
} // namespace

Window::Window() = default;

Window::~Window() {
    releaseAnchor();
    on_enter.reset();
    on_hover.reset();
    on_exit.reset();
    on_press.reset();
    on_release.reset();
}

void Window::initialize() {
    SpriteActor::initialize();
    hovering = false;
    pressed = false;
    eats_input = false;
}

void Window::tick(float dt) {
    ActorBase::tick(dt);
    applyAnchor();
}

void Window::onInputEvents(input::InputEventSet& events, float dt) {
    if (isDestroyed() || events.empty()) return;
    Game* game = getGame();
    // The game's storage keeps the level vector's capacity from frame to frame; without a game the
    // walk uses storage of its own.
    WindowInputWalk walk(events, game ? &game->inputWalkStorage() : nullptr);
    walk.run(*this, dt);
}

void Window::visitInput(WindowInputWalk& walk, input::InputEventSet& events, float dt) {
    const float d = delta_time_factor * dt;
    if (isDestroyed() || events.empty()) return;
    // The weak reference detects deletion by a callback; isDestroyed cannot be read on a deleted
    // window.
    const WeakRef<Window> self(this);
    if (hitTest(events, walk.worldToOwner(), walk.game())) input::eraseEatenEvents(events);
    if (!self || isDestroyed() || events.empty()) return;
    if (callScriptMember(lua, "onInputEvents", this, events, d)) input::eraseEatenEvents(events);
    if (!self || isDestroyed() || events.empty()) return;
    // Children are not visited inside this call: the walk records a level and visits them after
    // visitInput returns.
    walk.visitChildren(*this, d);
}

bool Window::handleTouch(input::InputEventSet& events, float) {
    return hitTest(events, getWorldToOwnerMx(), getGame());
}

bool Window::hitTest(input::InputEventSet& events, const Matrix4<float>& worldToOwner,
                     const Game* game) {
    input::TouchEvent* touch = firstTouch(events);
    if (!touch) return false;
    const bool inside = isInside(*touch, worldToOwner, game);
    const input::TouchEvent::InputType state = touch->type;
    const bool ending =
        state == input::TouchEvent::TouchEnd || state == input::TouchEvent::TouchCancelled;
    const WeakRef<Window> self(this);

    // Hover step. Flags change before the callback, so a callback sees the
    // new state and what it changes itself is not overwritten afterwards.
    bool entered = false;
    if (ending || !inside) {
        if (hovering) {
            hovering = false;
            onExit();
        }
    } else if (hovering) {
        onHover();
    } else {
        hovering = true;
        entered = true;
        onEnter();
    }
    if (!self) return false;

    // Press step.
    bool released = false;
    switch (state) {
    case input::TouchEvent::TouchStart:
        // A new touch: a press left over from a touch whose end this window
        // never saw must not survive a start outside.
        pressed = inside;
        if (inside) onPress();
        break;
    case input::TouchEvent::Touching:
        // A touch that leaves the pressed window and comes back fires onPress again; pressed
        // stayed true while the touch was outside.
        if (entered && pressed) onPress();
        break;
    case input::TouchEvent::TouchEnd:
        // A release counts only when the end lies inside; an end outside clears pressed without
        // calling onRelease.
        released = inside && pressed;
        pressed = false;
        if (released) onRelease();
        break;
    case input::TouchEvent::TouchCancelled:
        pressed = false;
        break;
    default: // TouchUnknown, or any value a script stored
        break;
    }
    if (!self) return false;

    // While the window is pressed, every event of that touch is eaten wherever it is, and so is
    // the end that releases it.
    if (eats_input && (released || pressed)) {
        touch->eaten = true;
        return true;
    }
    return false;
}

bool Window::isInside(input::TouchEvent& touch) const {
    return isInside(touch, getWorldToOwnerMx(), getGame());
}

bool Window::isInside(input::TouchEvent& touch, const Matrix4<float>& worldToOwner,
                      const Game* game) const {
    const Vector3<float> q = touch.getWindowLocation(game);
    // p is in the owner's space, the same space as location, so the box test needs no further
    // transform.
    const Vector3<float> p = worldToOwner * q;
    // Half extents include scale: size (100, 40) with scale (2, 1) and location (0, 0) gives x in
    // [-100, 100] and y in [-20, 20].
    const float hx = size.x * scale.x * 0.5f;
    const float hy = size.y * scale.y * 0.5f;
    // Comparisons with NaN are false: outside.
    return location.x - hx <= p.x && p.x <= location.x + hx && location.y - hy <= p.y &&
           p.y <= location.y + hy;
}

void Window::onEnter() {
    callScriptFunction(on_enter, this);
}

void Window::onHover() {
    callScriptFunction(on_hover, this);
}

void Window::onExit() {
    callScriptFunction(on_exit, this);
}

void Window::onPress() {
    callScriptFunction(on_press, this);
}

void Window::onRelease() {
    callScriptFunction(on_release, this);
}

void Window::applyAnchor() {
    const Window* owner = kindCast<Window>(getOwner());
    // A top window, or one owned by an actor that is not a Window, keeps whatever location it was
    // given.
    if (!owner) return;
    if (anchor.local_anchor == engine::Anchor::Anchor_Unknown ||
        anchor.owner_anchor == engine::Anchor::Anchor_Unknown)
        return;
    // Example: a window of size (20, 10) with Anchor_TL, under an owner of size (200, 100) with
    // Anchor_TL, gives a = (-10, 5) and b = (-100, 50), so location is (-90, 45) plus offset and
    // the two corners meet.
    const Vector2<float> a = engine::Anchor::getPoint(this, anchor.local_anchor);
    const Vector2<float> b = engine::Anchor::getPoint(owner, anchor.owner_anchor);
    const Vector3<float>& offset = anchor.offset;
    location = Vector3<float>(b.x - a.x + offset.x, b.y - a.y + offset.y, offset.z);
}

} // namespace engine
