/*
 * Mouse events carry only fields; this file holds just the class definition macro.
 */
#include "engine/input/MouseEvent.h"

namespace engine::input {

ZV_DEFINE_CLASS(MouseEvent, NormalizedScreenLocationEvent, "MouseEvent")

} // namespace engine::input
