#pragma once
// The actor properties the interpolated actions drive, one small accessor
// type each: the value type, how it is read and written, whether an actor
// has the property at all, and how a value is adjusted before it is used
// (colours clamp). MoveAction and MoveOffsetAction, say, differ only in how
// they find their end value; both drive LocationProperty.

#include <cmath>

#include "engine/ActorBase.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine::actions {

// Defaults: every actor has the property; values are used as they are.
template <class V>
struct ActorProperty {
    using Value = V;
    static bool reaches(ActorBase& /*actor*/) { return true; }
    static V adjust(V value) { return value; }
};

// `location`, in the owner's space.
struct LocationProperty : ActorProperty<Vector3<float>> {
    static Value read(ActorBase& actor) { return actor.location; }
    static void write(ActorBase& actor, Value value) { actor.location = value; }
};

// `scale`.
struct ScaleProperty : ActorProperty<Vector3<float>> {
    static Value read(ActorBase& actor) { return actor.scale; }
    static void write(ActorBase& actor, Value value) { actor.scale = value; }
};

// The rotation in degrees, through the actor's degree accessors (so a full
// turn adds 2 pi radians).
struct RotationDegreesProperty : ActorProperty<Vector3<float>> {
    static Value read(ActorBase& actor) { return actor.getRotationDegrees(); }
    static void write(ActorBase& actor, Value value) { actor.setRotationDegrees(value); }
};

// `color`, each channel clamped to [0, 1] (curve values and written colours).
struct ColorProperty : ActorProperty<Color<float>> {
    static Value read(ActorBase& actor) { return actor.color; }
    static void write(ActorBase& actor, Value value) { actor.color = value; }
    static Value adjust(Value value) {
        using engine::math::clampUnit;
        return Value(clampUnit(value.r), clampUnit(value.g), clampUnit(value.b),
                     clampUnit(value.a));
    }
};

// The alpha channel of `color`; the other channels are written back
// unchanged and nothing is clamped.
struct AlphaProperty : ActorProperty<float> {
    static Value read(ActorBase& actor) { return actor.color.a; }
    static void write(ActorBase& actor, Value value) { actor.color.a = value; }
};

// `delta_time_factor`. Only a factor that is infinite already gives NaN
// (inf - inf): that is not written, rather than let NaN steps reach the
// whole subtree.
struct DeltaTimeFactorProperty : ActorProperty<float> {
    static Value read(ActorBase& actor) { return actor.delta_time_factor; }
    static void write(ActorBase& actor, Value value) {
        if (!std::isnan(value)) actor.delta_time_factor = value;
    }
};

// `zoom_factor` of an OrthographicCamera (or derived); other actors lack it
// (read as 0, written nowhere).
struct ZoomFactorProperty : ActorProperty<float> {
    static bool reaches(ActorBase& actor);
    static Value read(ActorBase& actor);
    static void write(ActorBase& actor, Value value);
};

} // namespace engine::actions
