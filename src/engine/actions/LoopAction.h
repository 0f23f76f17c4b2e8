#pragma once
// Runs its children one after another, for ever. Each update walks the
// children as a sequence does; when the walk reaches the end (at once when
// there are no children) the loop stops itself (stopping every child, so
// each starts afresh) and starts again at the first child with the next
// update. Never done: a loop blocks a sequence it sits in.

#include "engine/actions/ContainerAction.h"

namespace engine::actions {

class LoopAction : public ContainerAction {
    ZV_DECLARE_CLASS()
public:
    LoopAction() = default;

    bool isDone() const final { return false; }
    void update(float dt) final {
        UpdateScope scope(*this);
        if (walkSequence(dt)) {
            stop();
            start();
        }
    }

protected:
    WalkStep updateForWalk(float dt) final {
        LoopAction::update(dt);
        return WalkStep::Running;
    }
};

} // namespace engine::actions
