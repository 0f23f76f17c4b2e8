/*
 * Counts the duration down per update and calls onTimeUp whenever remaining is at or below zero.
 */
#include "engine/actions/TimedAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(TimedAction, Action, "TimedAction")

TimedAction::TimedAction(float duration) : m_duration(duration), m_remaining(duration) {}

void TimedAction::start() {
    Action::start();
    // Reset after Action::start, so a restarted action runs its full duration again.
    m_remaining = m_duration;
}

void TimedAction::update(float dt) {
    m_remaining -= dt;
    if (!isDone()) return;
    if (ActorBase* actor = getActor()) onTimeUp(*actor);
}

void TimedAction::onTimeUp(ActorBase&) {}

} // namespace engine::actions
