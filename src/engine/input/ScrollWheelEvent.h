#pragma once
// A scroll-wheel step; lives for one frame.

#include "engine/input/InputEvent.h"

namespace engine::input {

class ScrollWheelEvent : public InputEvent {
    ZV_DECLARE_CLASS()
public:
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;
};

} // namespace engine::input
