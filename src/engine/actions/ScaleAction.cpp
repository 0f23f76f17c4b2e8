/*
 * Defines the class entry for ScaleAction and hands the target scale unchanged to
 * InterpValueAction.
 */
#include "engine/actions/ScaleAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ScaleAction, InterpAction, "ScaleAction")

ScaleAction::ScaleAction(float duration, int32_t type, const Vector3<float>& scale)
    : InterpValueAction(duration, type, scale) {}

} // namespace engine::actions
