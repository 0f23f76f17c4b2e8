#include "engine/actions/MoveOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(MoveOffsetAction, InterpAction, "MoveOffsetAction")

MoveOffsetAction::MoveOffsetAction(float duration, int32_t type, const Vector3<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

Vector3<float> MoveOffsetAction::read(ActorBase& actor) const {
    return actor.location;
}

void MoveOffsetAction::write(ActorBase& actor, Vector3<float> value) {
    actor.location = value;
}

} // namespace engine::actions
