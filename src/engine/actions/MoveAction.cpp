#include "engine/actions/MoveAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(MoveAction, InterpAction, "MoveAction")

MoveAction::MoveAction(float duration, int32_t type, const Vector3<float>& location)
    : InterpValueAction(duration, type, location) {}

Vector3<float> MoveAction::read(ActorBase& actor) const {
    return actor.location;
}

void MoveAction::write(ActorBase& actor, Vector3<float> value) {
    actor.location = value;
}

} // namespace engine::actions
