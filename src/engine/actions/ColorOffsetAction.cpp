/*
 * Registers ColorOffsetAction with the class macro; the constructor passes duration, type and
 * colour offset unchanged to OffsetValueAction.
 */
#include "engine/actions/ColorOffsetAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ColorOffsetAction, InterpAction, "ColorOffsetAction")

ColorOffsetAction::ColorOffsetAction(float duration, int32_t type, const ColorOffset<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

} // namespace engine::actions
