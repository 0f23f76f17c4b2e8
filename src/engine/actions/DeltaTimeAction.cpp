#include "engine/actions/DeltaTimeAction.h"

#include <cmath>

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(DeltaTimeAction, InterpAction, "DeltaTimeAction")

DeltaTimeAction::DeltaTimeAction(float duration, int32_t type, float factor)
    : InterpValueAction(duration, type, factor) {}

float DeltaTimeAction::timeStep(ActorBase& actor, float dt) {
    // Inside the tree's tick the owner's step is known as it is, also when
    // the actor's factor is 0 and its own step says nothing.
    const float ownerStep = actor.getOwnerStep();
    if (!std::isnan(ownerStep)) return ownerStep;
    // A tick called directly: divide the actor's own factor out of its step.
    // A factor of 0 or a quotient that is not finite leaves the step as it is.
    const float factor = actor.delta_time_factor;
    if (factor == 0.0f) return dt;
    const float step = dt / factor;
    return std::isfinite(step) ? step : dt;
}

} // namespace engine::actions
