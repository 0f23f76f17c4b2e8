#pragma once
// Moves its actor under another owner once (the actor's setOwner), then is
// done. The target is a weak reference: a target that is destroyed, deleted
// by the purge, or none makes the action done without moving anything.
// Without an actor the action keeps its target and never finishes.
//
// A target the actor refuses as its owner (itself or one of its descendants:
// the owner chain never loops) is dropped all the same: the action is done.

#include "engine/WeakRef.h"
#include "engine/actions/Action.h"

namespace engine::actions {

class SetOwnerAction : public Action {
    ZV_DECLARE_CLASS()
public:
    explicit SetOwnerAction(ActorBase* target);

    // The target is none (never given, applied, dropped, or deleted).
    bool isDone() const override;
    void update(float dt) override;

    // The new owner still to apply, or null.
    ActorBase* getTarget() const;

private:
    WeakRef<ActorBase> m_target;
};

} // namespace engine::actions
