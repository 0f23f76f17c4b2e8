/*
 * When the timer ends, sets the actor's hidden flag to the stored value.
 */
#include "engine/actions/HideAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(HideAction, TimedAction, "HideAction")

void HideAction::onTimeUp(ActorBase& actor) {
    actor.setHidden(m_hidden);
}

} // namespace engine::actions
