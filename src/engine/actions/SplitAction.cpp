/*
 * Updates the children side by side until all are done; isDone scans every child and answers false
 * at the first unfinished one.
 */
#include "engine/actions/SplitAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(SplitAction, ContainerAction, "SplitAction")

bool SplitAction::isDone() const {
    for (const Action* child : m_children)
        if (!child->isDone()) return false;
    return true;
}

void SplitAction::update(float dt) {
    UpdateScope scope(*this);
    const size_t count = m_children.size();
    // count limits the visit to the children present at entry; the size check ends it early if
    // children are removed meanwhile.
    for (size_t i = 0; i < count && i < m_children.size(); ++i) {
        Action* child = m_children[i];
        if (!child->isActive()) {
            if (!runChild(child, dt, true)) return;
        } else if (!child->isDone()) {
            if (!runChild(child, dt, false)) return;
        }
    }
}

} // namespace engine::actions
