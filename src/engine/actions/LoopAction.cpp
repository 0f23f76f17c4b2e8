#include "engine/actions/LoopAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(LoopAction, ContainerAction, "LoopAction")

bool LoopAction::isDone() const {
    return false;
}

void LoopAction::update(float dt) {
    UpdateScope scope(*this);
    if (walkSequence(dt)) {
        stop();
        start();
    }
}

} // namespace engine::actions
