/*
 * Defines the class entry for ScaleOffsetAction; OffsetValueAction adds the offset to the starting
 * scale.
 */
#include "engine/actions/ScaleOffsetAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ScaleOffsetAction, InterpAction, "ScaleOffsetAction")

ScaleOffsetAction::ScaleOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

} // namespace engine::actions
