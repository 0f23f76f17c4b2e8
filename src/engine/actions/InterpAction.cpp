/*
 * Gives the interpolated actions their timing and hook order. start captures the start value, and
 * update advances progress and then applies the step. Both act only when an actor is set and
 * reaches accepts it.
 */
#include "engine/actions/InterpAction.h"

#include <cmath>

#include "engine/actions/ScriptNumber.h"

namespace engine::actions {

ZV_DEFINE_CLASS(InterpAction, TimedAction, "InterpAction")

InterpAction::InterpAction(float duration, int32_t type) : TimedAction(duration), m_type(type) {}

int32_t InterpAction::typeFromScript(float number) {
    // NaN becomes -1, an unknown type, so curve yields the end value.
    return std::isnan(number) ? -1 : clampToInt32(number);
}

void InterpAction::start() {
    TimedAction::start();
    m_t = 0.0f;
    if (ActorBase* actor = getActor())
        if (reaches(*actor)) capture(*actor);
}

void InterpAction::update(float dt) {
    ActorBase* actor = advance(dt);
    if (actor && reaches(*actor)) apply(*actor);
}

float InterpAction::timeStep(ActorBase&, float dt) {
    return dt;
}

bool InterpAction::reaches(ActorBase&) const {
    return true;
}

} // namespace engine::actions
