/*
 * Scroll events add three delta fields and keep the base aging unchanged.
 */
#include "engine/input/ScrollWheelEvent.h"

namespace engine::input {

ZV_DEFINE_CLASS(ScrollWheelEvent, InputEvent, "ScrollWheelEvent")

} // namespace engine::input
