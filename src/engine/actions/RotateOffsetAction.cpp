#include "engine/actions/RotateOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(RotateOffsetAction, InterpAction, "RotateOffsetAction")

RotateOffsetAction::RotateOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

Vector3<float> RotateOffsetAction::read(ActorBase& actor) const {
    return actor.getRotationDegrees();
}

void RotateOffsetAction::write(ActorBase& actor, Vector3<float> value) {
    actor.setRotationDegrees(value);
}

} // namespace engine::actions
