#include "engine/actions/DeltaTimeAction.h"

#include <cmath>

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(DeltaTimeAction, InterpAction, "DeltaTimeAction")

DeltaTimeAction::DeltaTimeAction(float duration, int32_t type, float factor)
    : InterpValueAction(duration, type, factor) {}

float DeltaTimeAction::timeStep(ActorBase& actor, float dt) {
    // The actor's step was scaled by its own factor: divide it out. A factor
    // of 0 (the actor's time stands still) or a quotient that is not finite
    // leaves the step as it is.
    const float factor = actor.delta_time_factor;
    if (factor == 0.0f) return dt;
    const float step = dt / factor;
    return std::isfinite(step) ? step : dt;
}

} // namespace engine::actions
