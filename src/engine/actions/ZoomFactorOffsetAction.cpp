/*
 * Defines the class entry for ZoomFactorOffsetAction; OffsetValueAction adds the offset to the
 * starting zoom factor.
 */
#include "engine/actions/ZoomFactorOffsetAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ZoomFactorOffsetAction, InterpAction, "ZoomFactorOffsetAction")

ZoomFactorOffsetAction::ZoomFactorOffsetAction(float duration, int32_t type, float offset)
    : OffsetValueAction(duration, type, offset) {}

} // namespace engine::actions
