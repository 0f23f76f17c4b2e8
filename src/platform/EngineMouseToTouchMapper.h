#pragma once
// Turns the left mouse button into one touch at a time in the engine's event
// queue, so scripts written for touch screens run unchanged: a press queues
// a TouchStart; drags move the touch once a frame has made it Touching; the
// release ends it (TouchEnd) with SDL's click count as its taps. Other
// buttons and the wheel make no events.
//
// A touch whose release can no longer come is cancelled (TouchCancelled,
// which the engine retires after one frame) rather than left Touching for
// good: when a second press arrives while it is queued, and when the view
// calls cancelTouch (focus lost, pointer gone mid-press).
//
// The touch is remembered by event id and looked up in the engine's queue
// before every change: a touch the engine has already deleted is left alone.

#include <SDL_events.h>

#include <cstdint>

#include "engine/math/Vector2.h"

namespace engine {
class Engine;
namespace input {
class TouchEvent;
}
} // namespace engine

class GameOpenGLView;

class EngineMouseToTouchMapper {
public:
    // Neither is owned; both must outlive the mapper.
    EngineMouseToTouchMapper(engine::Engine& engine, const GameOpenGLView& view);

    // Left button only: cancels a touch still queued, then queues a new
    // TouchStart at the pressed point (location and last_location).
    void mouseDown(const SDL_MouseButtonEvent& event);
    // While the left button is held and the touch is queued and no longer
    // TouchStart: Touching, last_location = location, location = the point.
    void mouseDragged(const SDL_MouseMotionEvent& event);
    // Left button only, while the touch is queued: TouchEnd, last_location =
    // location, location = the point, taps = the click count; then forgets it.
    void mouseUp(const SDL_MouseButtonEvent& event);
    // Swallowed: no event.
    void scrollWheel(const SDL_MouseWheelEvent& event);
    // Cancels the touch in progress, if it is still queued, and forgets it.
    void cancelTouch();

    // The id of the touch in progress; 0 when none.
    int32_t currentTouchId() const { return m_currentId; }

    // The view's point (x, y) in window coordinates, normalised (see transformPoint).
    Vector2<float> transformedMousePoint(int x, int y) const;
    // (x, y) in window coordinates (origin at the top left, y down) of a
    // view of `width` x `height`: x / width - 0.5 and 0.5 - y / height, each
    // held to -0.5..0.5. So the centre is (0, 0), y grows upwards, the left
    // and top edges give -0.5 and 0.5, the right and bottom edges (x = width,
    // y = height) 0.5 and -0.5. An axis of a view without size (or with a NaN
    // input) gives 0.
    static Vector2<float> transformPoint(float x, float y, float width, float height);

private:
    // The touch in progress while it is still queued; else null.
    engine::input::TouchEvent* currentTouch() const;

    engine::Engine& m_engine;
    const GameOpenGLView& m_view;
    int32_t m_currentId = 0;
};
