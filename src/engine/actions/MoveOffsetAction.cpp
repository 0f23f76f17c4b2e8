/*
 * Defines the class entry for MoveOffsetAction; OffsetValueAction adds the offset to the starting
 * location.
 */
#include "engine/actions/MoveOffsetAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(MoveOffsetAction, InterpAction, "MoveOffsetAction")

MoveOffsetAction::MoveOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

} // namespace engine::actions
