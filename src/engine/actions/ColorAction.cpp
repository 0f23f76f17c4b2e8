/*
 * Registers ColorAction with the class macro; the constructor passes duration, type and target
 * colour unchanged to InterpValueAction.
 */
#include "engine/actions/ColorAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ColorAction, InterpAction, "ColorAction")

ColorAction::ColorAction(float duration, int32_t type, const Color<float>& color)
    : InterpValueAction(duration, type, color) {}

} // namespace engine::actions
