/*
 * Defines the class entry for ZoomFactorAction and hands the target zoom factor unchanged to
 * InterpValueAction.
 */
#include "engine/actions/ZoomFactorAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ZoomFactorAction, InterpAction, "ZoomFactorAction")

ZoomFactorAction::ZoomFactorAction(float duration, int32_t type, float zoom_factor)
    : InterpValueAction(duration, type, zoom_factor) {}

} // namespace engine::actions
