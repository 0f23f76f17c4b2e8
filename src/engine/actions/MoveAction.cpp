/*
 * Defines the class entry for MoveAction and hands the target location unchanged to
 * InterpValueAction.
 */
#include "engine/actions/MoveAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(MoveAction, InterpAction, "MoveAction")

MoveAction::MoveAction(float duration, int32_t type, const Vector3<float>& location)
    : InterpValueAction(duration, type, location) {}

} // namespace engine::actions
