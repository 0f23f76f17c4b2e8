/*
 * Repeats a sequence-style walk over the children for a set number of cycles, and start resets the
 * count of cycles left.
 */
#include "engine/actions/FiniteLoopAction.h"

#include "engine/actions/ScriptNumber.h"

namespace engine::actions {

ZV_DEFINE_CLASS(FiniteLoopAction, ContainerAction, "FiniteLoopAction")

FiniteLoopAction::FiniteLoopAction(int32_t count) : m_count(count), m_loopsLeft(count) {}

int32_t FiniteLoopAction::countFromScript(float number) {
    return clampToInt32(number);
}

bool FiniteLoopAction::isDone() const {
    return m_loopsLeft <= 0;
}

void FiniteLoopAction::start() {
    ContainerAction::start();
    m_loopsLeft = m_count;
}

void FiniteLoopAction::update(float dt) {
    if (isDone()) return;
    UpdateScope scope(*this);
    if (walkSequence(dt)) {
        stop();
        // stop also cleared active. Setting it again means an enclosing walk does not call start
        // on this loop, which would reset the cycles left to the full count.
        setActive(true);
        m_index = 0;
        --m_loopsLeft;
    }
}

} // namespace engine::actions
