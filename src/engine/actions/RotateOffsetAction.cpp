/*
 * Defines the class entry for RotateOffsetAction; OffsetValueAction adds the degree offset to the
 * starting rotation.
 */
#include "engine/actions/RotateOffsetAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(RotateOffsetAction, InterpAction, "RotateOffsetAction")

RotateOffsetAction::RotateOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

} // namespace engine::actions
