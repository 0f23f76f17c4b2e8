/*
 * Defines the class entry for RotateAction; the target rotation, in degrees, goes unchanged to
 * InterpValueAction.
 */
#include "engine/actions/RotateAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(RotateAction, InterpAction, "RotateAction")

RotateAction::RotateAction(float duration, int32_t type, const Vector3<float>& rotation)
    : InterpValueAction(duration, type, rotation) {}

} // namespace engine::actions
