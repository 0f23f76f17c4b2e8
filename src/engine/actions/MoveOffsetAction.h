#pragma once
// Moves its actor (`location`, in the owner's space) by the given offset from where it is at start.

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class MoveOffsetAction : public OffsetValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    MoveOffsetAction(float duration, int32_t type, const Vector3<float>& offset);

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
};

} // namespace engine::actions
