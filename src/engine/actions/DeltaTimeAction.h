#pragma once
// Changes its actor's `delta_time_factor` towards the given factor. The
// duration counts in the time of the actor's owner, so changing the factor
// does not change how long the change takes, and a fade-in from a factor of
// 0 runs: inside the tree's tick the action counts the owner's step itself
// (ActorBase::getOwnerStep); in a tick called directly it divides the actor's
// step by the actor's factor (read before the step's change), counting the
// step unchanged when that factor is 0 or the quotient is not finite. A NaN
// result (from a factor that is already infinite) is not written.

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
