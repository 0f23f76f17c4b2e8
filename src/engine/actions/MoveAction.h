#pragma once
// Moves its actor (`location`, in the owner's space) towards the given location.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class MoveAction : public InterpValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    MoveAction(float duration, int32_t type, const Vector3<float>& location);

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
};

} // namespace engine::actions
