#include "engine/input/KeyEvent.h"

namespace engine::input {

ZV_DEFINE_CLASS(KeyEvent, InputEvent, "KeyEvent")

void KeyEvent::update(float dt) {
    if (type != KeyUp)
        duration += dt;
}

} // namespace engine::input
