#pragma once
// Runs its children one after another. Every update walks from the current
// child: an inactive child is started, each child gets the whole dt (no time
// carries over), and the walk stops at the first child that is not done, so
// several children can finish in one update. Children appended meanwhile are
// reached in the same update. Finished children stay active until the
// sequence is stopped or cleared. Done when index == number of children
// (an empty sequence is done at once).
//
// An actor's action list is a SequenceAction.

#include "engine/actions/ContainerAction.h"

namespace engine::actions {

class SequenceAction : public ContainerAction {
    ZV_DECLARE_CLASS()
public:
    SequenceAction() = default;

    // Final, and inline: the actor's list is a sequence, so its tick calls
    // both directly.
    bool isDone() const final { return m_index >= m_children.size(); }
    void update(float dt) final {
        UpdateScope scope(*this);
        walkSequence(dt);
    }

protected:
    WalkStep updateForWalk(float dt) final {
        SequenceAction::update(dt);
        return walkStepOf(SequenceAction::isDone());
    }
};

} // namespace engine::actions
