#pragma once
// Turns its actor towards the given rotation, in degrees (read and written
// through the actor's degree accessors, so a full turn adds 2 pi radians).

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class RotateAction : public InterpValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    RotateAction(float duration, int32_t type, const Vector3<float>& rotation);

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
};

} // namespace engine::actions
