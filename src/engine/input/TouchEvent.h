#pragma once
// A touch: the left mouse button from press to release.

#include <cstdint>

#include "engine/input/NormalizedScreenLocationEvent.h"

namespace engine::input {

class TouchEvent : public NormalizedScreenLocationEvent {
    ZV_DECLARE_CLASS()
public:
    enum InputType {
        TouchStart = 0,
        Touching = 1,
        TouchEnd = 2,
        TouchCancelled = 3,
        TouchUnknown = 4,
    };

    // Ages only while `type` is Touching.
    void update(float dt) override;

    InputType type = TouchUnknown;
    // The location before the latest move.
    Vector2<float> last_location;
    // Click count reported at release.
    int32_t taps = 0;
};

} // namespace engine::input
