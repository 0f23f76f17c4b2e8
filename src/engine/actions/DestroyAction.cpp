/*
 * Calls the actor's destroy once the inherited timer runs out, through onTimeUp.
 */
#include "engine/actions/DestroyAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(DestroyAction, TimedAction, "DestroyAction")

void DestroyAction::onTimeUp(ActorBase& actor) {
    actor.destroy();
}

} // namespace engine::actions
