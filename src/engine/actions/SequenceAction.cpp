#include "engine/actions/SequenceAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(SequenceAction, ContainerAction, "SequenceAction")

bool SequenceAction::isDone() const {
    return m_index >= m_children.size();
}

void SequenceAction::update(float dt) {
    UpdateScope scope(*this);
    walkSequence(dt);
}

} // namespace engine::actions
