#pragma once
// Base of the interpolated actions: each moves one property of its actor
// from a start value (taken at start) to an end value over its duration,
// along one of four curves.
//
// Every step writes only the change since the previous step: property +=
// curve value - previous curve value. Several actions on one property
// therefore add up, and changes made in between by scripts survive.
//
// Progress t = 1 - remaining / duration, clamped to [0, 1]; 1 once done. A
// NaN progress (an infinite or NaN duration) counts as 0, so such an action
// holds the start value and never writes NaN.

#include <cstdint>

#include "engine/actions/TimedAction.h"

namespace engine::actions {

class InterpAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    // The curves f(t) on t in [0, 1]. Scripts may pass any number: a type
    // outside 0..3 makes every step use the end value.
    enum InterpType : int32_t { Lerp = 0, Smooth = 1, Ramp = 2, Fall = 3 };

    InterpAction(float duration, int32_t type);

    // The type for a script's number: truncated toward zero, clamped to the
    // int32 range, NaN as -1 (unknown: every step uses the end value).
    static int32_t typeFromScript(float number);

    // active = true, remaining = duration, t = 0; then, when the property
    // can be reached (an actor is set, and it has the property), captures
    // the start value.
    void start() override;
    // Counts down, computes t, and applies the change when the property can
    // be reached.
    void update(float dt) override;

    int32_t getType() const { return m_type; }
    // Progress of the last update, 0 to 1.
    float getT() const { return m_t; }

    // The curve value between `from` and `to` at progress `t`, per
    // component, in the engine's exact evaluation order: `to` itself when t
    // >= 1 or the type is unknown.
    static float curve(int32_t type, float from, float to, float t) {
        if (t >= 1.0f) return to;
        const float d = to - from;
        switch (type) {
        case Lerp:
            return d * t + from;
        case Smooth:
            return (d * t * t) * (3.0f - 2.0f * t) + from;
        case Ramp:
            return d * t * t + from;
        case Fall:
            return d * ((t - 1.0f) * (1.0f - t) + 1.0f) + from;
        default:
            return to;
        }
    }
    // NaN-safe clamp of a progress to [0, 1] (NaN gives 0).
    static float clampProgress(float t) {
        if (!(t > 0.0f)) return 0.0f;
        return t < 1.0f ? t : 1.0f;
    }

protected:
    // The counting and progress of update: remaining -= the actor's time
    // step (dt without an actor), then t. Returns the actor (null: none).
    ActorBase* advance(float dt) {
        ActorBase* actor = getActor();
        m_remaining -= actor ? timeStep(*actor, dt) : dt;
        // TimedAction's test: no interpolated action has another.
        if (TimedAction::isDone())
            m_t = 1.0f;
        else
            m_t = m_duration != 0.0f ? clampProgress(1.0f - m_remaining / m_duration) : 0.0f;
        return actor;
    }
    // The time the step counts against the duration. Base: dt.
    virtual float timeStep(ActorBase& actor, float dt);
    // True when `actor` has the property (zoom actions: only cameras).
    virtual bool reaches(ActorBase& actor) const;
    // Captures from, last (and to for the offset forms) from the property.
    virtual void capture(ActorBase& actor) = 0;
    // Writes the step at progress m_t into the property.
    virtual void apply(ActorBase& actor) = 0;

    int32_t m_type;
    float m_t = 0.0f;
};

} // namespace engine::actions
