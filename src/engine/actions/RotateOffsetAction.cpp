#include "engine/actions/RotateOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(RotateOffsetAction, InterpAction, "RotateOffsetAction")

RotateOffsetAction::RotateOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : InterpValueAction(duration, type, Vector3<float>()), m_offset(offset) {}

Vector3<float> RotateOffsetAction::read(ActorBase& actor) const {
    return actor.getRotationDegrees();
}

void RotateOffsetAction::write(ActorBase& actor, Vector3<float> value) {
    actor.setRotationDegrees(value);
}

Vector3<float> RotateOffsetAction::endValue(Vector3<float> from) const {
    return from + m_offset;
}

} // namespace engine::actions
