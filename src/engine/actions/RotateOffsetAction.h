#pragma once
// Turns its actor by the given offset, in degrees (read and written through
// the actor's degree accessors, so a turn by 360 adds 2 pi radians).

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class RotateOffsetAction : public OffsetValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    RotateOffsetAction(float duration, int32_t type, const Vector3<float>& offset);

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
};

} // namespace engine::actions
