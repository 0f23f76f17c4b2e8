#pragma once
// Changes its actor's `delta_time_factor` towards the given factor. The
// duration counts in the time of the actor's owner: the actor's step is
// divided by the actor's factor (read before the step's change), so changing
// the factor does not change how long the change takes. While the factor is
// 0 (or the quotient is not finite) the step counts unchanged: the actor's
// time stands still, and so does the action. A NaN result (from a factor
// that is already infinite) is not written.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class DeltaTimeAction : public InterpValueAction<DeltaTimeFactorProperty> {
    ZV_DECLARE_CLASS()
public:
    DeltaTimeAction(float duration, int32_t type, float factor);

protected:
    float timeStep(ActorBase& actor, float dt) override;
};

} // namespace engine::actions
