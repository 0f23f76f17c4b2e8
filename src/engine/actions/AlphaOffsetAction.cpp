/*
 * Registers AlphaOffsetAction with the class macro; the constructor passes duration, type and
 * alpha offset unchanged to OffsetValueAction.
 */
#include "engine/actions/AlphaOffsetAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(AlphaOffsetAction, InterpAction, "AlphaOffsetAction")

AlphaOffsetAction::AlphaOffsetAction(float duration, int32_t type, float offset)
    : OffsetValueAction(duration, type, offset) {}

} // namespace engine::actions
