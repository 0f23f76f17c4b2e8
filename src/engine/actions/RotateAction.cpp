#include "engine/actions/RotateAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(RotateAction, InterpAction, "RotateAction")

RotateAction::RotateAction(float duration, int32_t type, const Vector3<float>& rotation)
    : InterpValueAction(duration, type, rotation) {}

Vector3<float> RotateAction::read(ActorBase& actor) const {
    return actor.getRotationDegrees();
}

void RotateAction::write(ActorBase& actor, Vector3<float> value) {
    actor.setRotationDegrees(value);
}

} // namespace engine::actions
