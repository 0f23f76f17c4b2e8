#pragma once
// A window that eats the touches it handles: the touch that presses it,
// every later event of that touch while it stays pressed (wherever the
// touch is) and the end that releases it. Its child windows therefore see
// no touch while it is pressed.

#include "engine/widgets/Window.h"

namespace engine {

class Button : public Window {
    ZV_DECLARE_CLASS()
public:
    // The window's initialize, then eats_input true.
    void initialize() override;
};

} // namespace engine
