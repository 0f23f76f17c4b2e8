/*
 * Registers AlphaAction with the class macro; the constructor passes duration, type and target
 * alpha unchanged to InterpValueAction.
 */
#include "engine/actions/AlphaAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(AlphaAction, InterpAction, "AlphaAction")

AlphaAction::AlphaAction(float duration, int32_t type, float alpha)
    : InterpValueAction(duration, type, alpha) {}

} // namespace engine::actions
