/*
 * A Window whose initialize turns on eats_input after the window's own reset.
 */
#include "engine/widgets/Button.h"

namespace engine {

ZV_DEFINE_CLASS(Button, Window, "Button")

void Button::initialize() {
    Window::initialize();
    eats_input = true;
}

} // namespace engine
