#pragma once
// Runs its children side by side. Each update visits the children present
// at its entry, in order: an inactive child is started and updated, an
// active child that is not done is updated, a done child is left alone.
// Children appended during the walk are first visited in the next update.
// Done when every child is done (an empty split is done at once).

#include "engine/actions/ContainerAction.h"

namespace engine::actions {

class SplitAction : public ContainerAction {
    ZV_DECLARE_CLASS()
public:
    SplitAction() = default;

    bool isDone() const final;
    void update(float dt) final;

protected:
    WalkStep updateForWalk(float dt) final {
        SplitAction::update(dt);
        return walkStepOf(SplitAction::isDone());
    }
};

} // namespace engine::actions
