#include "engine/actions/ScaleOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ScaleOffsetAction, InterpAction, "ScaleOffsetAction")

ScaleOffsetAction::ScaleOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

Vector3<float> ScaleOffsetAction::read(ActorBase& actor) const {
    return actor.scale;
}

void ScaleOffsetAction::write(ActorBase& actor, Vector3<float> value) {
    actor.scale = value;
}

} // namespace engine::actions
