#include "engine/actions/AlphaOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(AlphaOffsetAction, InterpAction, "AlphaOffsetAction")

AlphaOffsetAction::AlphaOffsetAction(float duration, int32_t type, float offset)
    : OffsetValueAction(duration, type, offset) {}

float AlphaOffsetAction::read(ActorBase& actor) const {
    return actor.color.a;
}

void AlphaOffsetAction::write(ActorBase& actor, float value) {
    actor.color.a = value;
}

} // namespace engine::actions
