#pragma once
// A mouse button event. Declared for scripts and retired by the engine;
// the host turns the left button into touches instead.

#include <cstdint>

#include "engine/input/NormalizedScreenLocationEvent.h"

namespace engine::input {

class MouseEvent : public NormalizedScreenLocationEvent {
    ZV_DECLARE_CLASS()
public:
    enum InputType { MouseDown = 0, MouseDragging = 1, MouseUp = 2 };
    enum Button { Button_Left = 0, Button_Right = 1, Button_Middle = 2 };

    InputType type = MouseDown;
    int32_t button_index = Button_Left;
    int32_t clicks = 0;
    Vector2<float> last_location;
};

} // namespace engine::input
