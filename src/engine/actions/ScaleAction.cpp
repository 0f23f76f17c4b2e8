#include "engine/actions/ScaleAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ScaleAction, InterpAction, "ScaleAction")

ScaleAction::ScaleAction(float duration, int32_t type, const Vector3<float>& scale)
    : InterpValueAction(duration, type, scale) {}

Vector3<float> ScaleAction::read(ActorBase& actor) const {
    return actor.scale;
}

void ScaleAction::write(ActorBase& actor, Vector3<float> value) {
    actor.scale = value;
}

} // namespace engine::actions
