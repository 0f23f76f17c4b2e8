#pragma once
// Keeps its actor at another actor's position, in every update, for as long
// as the target lives: location = p * scale + offset (component by
// component), p being the target's position in the space of the actor's
// owner (the target's `location` when both share an owner).
//
// The target is a weak reference: once the target is destroyed, or deleted
// by the purge, or when none was given, the action is done and moves
// nothing. Without an actor it never finishes while the target lives.

#include "engine/WeakRef.h"
#include "engine/actions/Action.h"
#include "engine/math/Vector3.h"

namespace engine::actions {

class FollowActorAction : public Action {
    ZV_DECLARE_CLASS()
public:
    explicit FollowActorAction(ActorBase* target,
                               const Vector3<float>& offset = Vector3<float>(0, 0, 0),
                               const Vector3<float>& scale = Vector3<float>(1, 1, 1));

    // The target is none (never given, dropped, or deleted).
    bool isDone() const override;
    void update(float dt) override;

    // The followed actor, or null.
    ActorBase* getTarget() const;
    const Vector3<float>& getOffset() const { return m_offset; }
    const Vector3<float>& getScale() const { return m_scale; }

private:
    WeakRef<ActorBase> m_target;
    Vector3<float> m_offset;
    Vector3<float> m_scale;
};

} // namespace engine::actions
