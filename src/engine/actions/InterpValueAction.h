#pragma once
// The shared part of the interpolated actions towards an end value, for one
// actor property P (ActorProperties.h) whose value type V is float,
// Vector3<float> or Color<float>: start, end and previous curve values, and
// the additive step. A concrete class only names its property (and its
// class-info node); the offset forms (OffsetValueAction) also say how the
// end value follows from the start value.

#include "engine/actions/ActorProperties.h"
#include "engine/actions/InterpAction.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine::actions {

// Component access for the value types of the interpolated actions.
template <class V>
struct InterpComponents;

template <>
struct InterpComponents<float> {
    static constexpr int count = 1;
    static float& at(float& v, int) { return v; }
};

template <>
struct InterpComponents<Vector3<float>> {
    static constexpr int count = 3;
    static float& at(Vector3<float>& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
};

template <>
struct InterpComponents<Color<float>> {
    static constexpr int count = 4;
    static float& at(Color<float>& v, int i) {
        return i == 0 ? v.r : i == 1 ? v.g : i == 2 ? v.b : v.a;
    }
};

template <class P>
class InterpValueAction : public InterpAction {
public:
    using V = typename P::Value;

    // Start value, end value and the curve value written by the previous
    // step; all zero until the first start with a reachable property.
    const V& getFrom() const { return m_from; }
    const V& getTo() const { return m_to; }
    const V& getLast() const { return m_last; }

    // InterpAction's update, with the property's own test and step called
    // directly: it runs for every such action every frame.
    void update(float dt) final {
        ActorBase* actor = this->advance(dt);
        if (actor && P::reaches(*actor)) step(*actor);
    }

protected:
    // The update and the done test inlined into one call of the walk.
    Action::WalkStep updateForWalk(float dt) final {
        InterpValueAction::update(dt);
        return Action::walkStepOf(TimedAction::isDone());
    }

    using C = InterpComponents<V>;

    // `to` is the end value (absolute forms) or zero (offset forms).
    InterpValueAction(float duration, int32_t type, const V& to)
        : InterpAction(duration, type), m_to(to) {}

    // The end value for a given start value. Absolute forms: m_to.
    virtual V endValue(V /*from*/) const { return m_to; }

    bool reaches(ActorBase& actor) const override {
        return P::reaches(actor);
    }

    void capture(ActorBase& actor) override {
        m_from = P::read(actor);
        m_last = m_from;
        m_to = endValue(m_from);
    }

    void apply(ActorBase& actor) override { step(actor); }

    // Writes the step at progress m_t into the property (see apply).
    void step(ActorBase& actor) {
        // The curve is chosen once for all components (each case is
        // curve() itself with its type known).
        V v = m_from;
        switch (m_t >= 1.0f ? -1 : m_type) {
        case Lerp:
            curves<Lerp>(v);
            break;
        case Smooth:
            curves<Smooth>(v);
            break;
        case Ramp:
            curves<Ramp>(v);
            break;
        case Fall:
            curves<Fall>(v);
            break;
        default:
            v = m_to;
            break;
        }
        v = P::adjust(v);
        V next = P::read(actor);
        for (int i = 0; i < C::count; ++i)
            C::at(next, i) = C::at(next, i) + C::at(v, i) - C::at(m_last, i);
        P::write(actor, P::adjust(next));
        m_last = v;
    }

    V m_from{};
    V m_to{};
    V m_last{};

private:
    // Every component of `v` at progress m_t (below 1) along curve `type`.
    template <int32_t type>
    void curves(V& v) {
        for (int i = 0; i < C::count; ++i)
            C::at(v, i) = curve(type, C::at(m_from, i), C::at(m_to, i), m_t);
    }
};

} // namespace engine::actions
