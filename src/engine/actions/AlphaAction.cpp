#include "engine/actions/AlphaAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(AlphaAction, InterpAction, "AlphaAction")

AlphaAction::AlphaAction(float duration, int32_t type, float alpha)
    : InterpValueAction(duration, type, alpha) {}

float AlphaAction::read(ActorBase& actor) const {
    return actor.color.a;
}

void AlphaAction::write(ActorBase& actor, float value) {
    actor.color.a = value;
}

} // namespace engine::actions
