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

    bool isDone() const override;
    void update(float dt) override;
};

} // namespace engine::actions
