/*
 * Moves the actor under a weakly held target once; emptying the reference is what makes the action
 * done.
 */
#include "engine/actions/SetOwnerAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(SetOwnerAction, Action, "SetOwnerAction")

SetOwnerAction::SetOwnerAction(ActorBase* target) : m_target(target) {}

bool SetOwnerAction::isDone() const {
    return !m_target;
}

void SetOwnerAction::update(float) {
    ActorBase* target = m_target.get();
    if (target && target->isDestroyed()) {
        m_target.reset();
        return;
    }
    ActorBase* actor = getActor();
    if (!actor || !target) return;
    // Cleared before setOwner, so even a target the actor refuses ends the action.
    m_target.reset();
    actor->setOwner(target);
}

ActorBase* SetOwnerAction::getTarget() const {
    return m_target.get();
}

} // namespace engine::actions
