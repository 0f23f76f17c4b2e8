#pragma once
// Base of the actions that count down a duration (seconds). Every update
// subtracts dt from the time remaining; the action is done once that is at
// or below 0, so a duration of 0 or less is done in its first update, even
// with dt 0. A NaN or infinite duration never ends.
//
// Subclasses act through onTimeUp, which runs in every update in which the
// action is done and an actor is set (containers never update a done child
// again, so in practice once per start).

#include "engine/actions/Action.h"

namespace engine::actions {

class TimedAction : public Action {
    ZV_DECLARE_CLASS()
public:
    // `duration` in seconds; any value is accepted (see above).
    explicit TimedAction(float duration);

    // remaining <= 0. Final: the walks of containers read it inline
    // (updateForWalk).
    bool isDone() const final { return m_remaining <= 0.0f; }
    // active = true, remaining = duration.
    void start() override;
    // remaining -= dt, then onTimeUp when done and an actor is set.
    void update(float dt) override;

    float getDuration() const { return m_duration; }
    float getRemaining() const { return m_remaining; }

protected:
    // The walks read isDone inline after the (virtual) update.
    WalkStep updateForWalk(float dt) override {
        update(dt);
        return walkStepOf(TimedAction::isDone());
    }

    // The action's work when its time is up. Base: nothing.
    virtual void onTimeUp(ActorBase& actor);

    float m_duration;
    float m_remaining;
};

} // namespace engine::actions
