/*
 * Tracks one touch by the id of its queued event and changes that event in the engine's queue as
 * the left button is pressed, dragged and released. Each change first finds the event again
 * through currentTouch, so an event the engine has retired is never written. Window points go
 * through the view's viewPoint and size, then transformPoint, into the -0.5..0.5 range on each
 * axis.
 */
#include "platform/EngineMouseToTouchMapper.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/input/TouchEvent.h"
#include "platform/GameOpenGLView.h"

using engine::input::TouchEvent;

namespace {

float normalise(float value, float extent) {
    // value != value is true only for NaN.
    if (!(extent > 0.0f) || value != value) return 0.0f;
    // For example, width 800 and x 200 give 0.25 - 0.5 = -0.25; x 900 would give 0.625 and is
    // clamped to 0.5.
    return std::max(std::min(value / extent - 0.5f, 0.5f), -0.5f);
}

} // namespace

EngineMouseToTouchMapper::EngineMouseToTouchMapper(engine::Engine& engine,
                                                   const GameOpenGLView& view)
    : m_engine(engine), m_view(view) {}

void EngineMouseToTouchMapper::mouseDown(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT) return;
    // Any touch still queued from an earlier press is cancelled first, so at most one touch is
    // tracked.
    cancelTouch();
    auto* touch = new TouchEvent;
    touch->type = TouchEvent::TouchStart;
    touch->location = transformedMousePoint(event.x, event.y);
    touch->last_location = touch->location;
    m_currentId = touch->getId();
    m_engine.addInputEvent(touch);
}

void EngineMouseToTouchMapper::mouseDragged(const SDL_MouseMotionEvent& event) {
    if (!(event.state & SDL_BUTTON_LMASK)) return;
    TouchEvent* touch = currentTouch();
    // Until the engine has moved the touch past TouchStart, drags leave it unchanged, so the start
    // is still reported at the pressed point.
    if (!touch || touch->type == TouchEvent::TouchStart) return;
    touch->type = TouchEvent::Touching;
    touch->last_location = touch->location;
    touch->location = transformedMousePoint(event.x, event.y);
}

void EngineMouseToTouchMapper::mouseUp(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT) return;
    TouchEvent* touch = currentTouch();
    if (!touch) return;
    touch->type = TouchEvent::TouchEnd;
    touch->last_location = touch->location;
    touch->location = transformedMousePoint(event.x, event.y);
    touch->taps = event.clicks;
    // The ended event stays in the engine's queue; only the id is forgotten, so a later
    // cancelTouch cannot turn it into TouchCancelled.
    m_currentId = 0;
}

void EngineMouseToTouchMapper::scrollWheel(const SDL_MouseWheelEvent&) {}

void EngineMouseToTouchMapper::cancelTouch() {
    if (TouchEvent* touch = currentTouch()) touch->type = TouchEvent::TouchCancelled;
    m_currentId = 0;
}

Vector2<float> EngineMouseToTouchMapper::transformedMousePoint(int x, int y) const {
    // Relative to the view's frame (the whole window unless fullscreen).
    int vx = 0, vy = 0;
    m_view.viewPoint(x, y, vx, vy);
    const Vector2<float> size = m_view.size();
    return transformPoint(static_cast<float>(vx), static_cast<float>(vy), size.x, size.y);
}

Vector2<float> EngineMouseToTouchMapper::transformPoint(float x, float y, float width,
                                                        float height) {
    // In view coordinates y runs upwards from the bottom edge.
    return Vector2<float>(normalise(x, width), normalise(height - y, height));
}

TouchEvent* EngineMouseToTouchMapper::currentTouch() const {
    if (m_currentId == 0) return nullptr;
    return engine::kindCast<TouchEvent>(m_engine.findInputEvent(m_currentId));
}
