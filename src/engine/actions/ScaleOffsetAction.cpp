#include "engine/actions/ScaleOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ScaleOffsetAction, InterpAction, "ScaleOffsetAction")

ScaleOffsetAction::ScaleOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : InterpValueAction(duration, type, Vector3<float>()), m_offset(offset) {}

Vector3<float> ScaleOffsetAction::read(ActorBase& actor) const {
    return actor.scale;
}

void ScaleOffsetAction::write(ActorBase& actor, Vector3<float> value) {
    actor.scale = value;
}

Vector3<float> ScaleOffsetAction::endValue(Vector3<float> from) const {
    return from + m_offset;
}

} // namespace engine::actions
