/*
 * Each update moves the actor to the target's position, taken in the space of the actor's owner,
 * scaled and then offset per component. A destroyed target is dropped, which ends the action.
 */
#include "engine/actions/FollowActorAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(FollowActorAction, Action, "FollowActorAction")

FollowActorAction::FollowActorAction(ActorBase* target, const Vector3<float>& offset,
                                     const Vector3<float>& scale)
    : m_target(target), m_offset(offset), m_scale(scale) {}

bool FollowActorAction::isDone() const {
    return !m_target;
}

void FollowActorAction::update(float) {
    ActorBase* target = m_target.get();
    // Resetting the weak reference makes isDone true from here on.
    if (target && target->isDestroyed()) {
        m_target.reset();
        target = nullptr;
    }
    ActorBase* actor = getActor();
    if (!actor || !target) return;
    const Vector3<float> p = actor->getOwner() == target->getOwner()
                                 ? target->location
                                 : actor->getLocationFromWorldToOwner(target->getWorldLocation());
    // For example, a target at (2, 0, 0) with scale (2, 1, 1) and offset (1, 0, 0) puts the actor
    // at (5, 0, 0).
    actor->location = Vector3<float>(p.x * m_scale.x + m_offset.x, p.y * m_scale.y + m_offset.y,
                                     p.z * m_scale.z + m_offset.z);
}

ActorBase* FollowActorAction::getTarget() const {
    return m_target.get();
}

} // namespace engine::actions
