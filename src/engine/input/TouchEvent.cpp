/*
 * Touch events age only while Touching, so start, end and cancel events keep their duration.
 */
#include "engine/input/TouchEvent.h"

namespace engine::input {

ZV_DEFINE_CLASS(TouchEvent, NormalizedScreenLocationEvent, "TouchEvent")

void TouchEvent::update(float dt) {
    if (type == Touching)
        duration += dt;
}

} // namespace engine::input
