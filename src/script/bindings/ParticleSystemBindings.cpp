/*
 * Registers ParticleSystem for scripts as a class based on ActorBase, with a default constructor,
 * the Shape enum and properties over the system's members. Plain members are bound directly with
 * def_readwrite. Vector ranges go through the readRange/writeRange templates, which copy whole
 * values. Numbers that need checking (max_particles, shape) and the adds to the bounded key tables
 * go through small wrappers that throw standard exceptions, which reach the script as Lua errors.
 */
#include "script/bindings/ParticleSystemBindings.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/particles/ParticleSystem.h"
#include "script/BindClass.h"
#include "script/bindings/Checked.h"

namespace lua {

namespace {

using engine::ParticleSystem;
using V2 = Vector2<float>;
using V2i = Vector2<int>;

void setMaxParticles(ParticleSystem& system, float count) {
    // NaN is tested first because it compares false with everything: `count < 0.0f` would let it
    // through to setMaxParticles. For example, -1 raises out_of_range, while 0 and 2.5 are passed
    // on unchanged.
    if (std::isnan(count))
        throw std::range_error("ParticleSystem.max_particles: number expected, got nan");
    if (count < 0.0f)
        throw std::out_of_range("ParticleSystem.max_particles: a count cannot be negative");
    system.setMaxParticles(count);
}

// Returns the enum as a plain int, so a script reads the same number it compares against
// ParticleSystem.Sphere or ParticleSystem.Cone.
int shape(const ParticleSystem& system) {
    return system.shape;
}
void setShape(ParticleSystem& system, float value) {
    // The number goes through checkedInt, together with the property's name, before it is cast to
    // Shape.
    system.shape = static_cast<ParticleSystem::Shape>(checkedInt(value, "ParticleSystem.shape"));
}

// A v2f or v2i member as a property read and written by copy.
template <class V, V ParticleSystem::*Member>
V readRange(const ParticleSystem& system) {
    // Member is a pointer to a data member fixed at compile time, so there is one instantiation
    // per property. The script gets a copy, so changing the parts of the returned vector leaves
    // the system unchanged.
    return system.*Member;
}
template <class V, V ParticleSystem::*Member>
void writeRange(ParticleSystem& system, const V& value) {
    // Replaces the whole member. To change one part, a script must read the value, change it and
    // write it back.
    system.*Member = value;
}

// The key tables are bounded (ParticleSystem::kCurveKeyLimit): an add to a
// full table is the script's mistake, a Lua error.
void addScaleRange(ParticleSystem& system, const V2& range) {
    // addScaleRange reports a full table by returning false. The message gives the limit and the
    // call that makes room again.
    if (!system.addScaleRange(range))
        throw std::length_error("ParticleSystem.addScaleRange: at most " +
                                std::to_string(ParticleSystem::kCurveKeyLimit) +
                                " scale ranges (clearScaleRanges empties them)");
}
void addColorRange(ParticleSystem& system, const Color<float>& color) {
    // Same contract as addScaleRange, applied to the colour key table.
    if (!system.addColorRange(color))
        throw std::length_error("ParticleSystem.addColorRange: at most " +
                                std::to_string(ParticleSystem::kCurveKeyLimit) +
                                " colour ranges (clearColorRanges empties them)");
}

} // namespace

luabind::scope bindParticleSystem() {
    // With ActorBase named as the base, scripts can also use ActorBase's members on a
    // ParticleSystem value.
    return bindClass<ParticleSystem, engine::ActorBase>("ParticleSystem")
        .def(luabind::constructor<>())
        .enum_("Shape")[luabind::value("Sphere", ParticleSystem::Sphere),
                        luabind::value("Cone", ParticleSystem::Cone)]
        .property("max_particles", &ParticleSystem::getMaxParticles, &setMaxParticles)
        .property("particle_size", &readRange<V2, &ParticleSystem::particle_size>,
                  &writeRange<V2, &ParticleSystem::particle_size>)
        .def_readwrite("explosion", &ParticleSystem::explosion)
        .property("lifetime", &ParticleSystem::getLifetime, &ParticleSystem::setLifetime)
        .property("shape", &shape, &setShape)
        .property("lifetime_range", &readRange<V2, &ParticleSystem::lifetime_range>,
                  &writeRange<V2, &ParticleSystem::lifetime_range>)
        .property("particles_per_spawn_range",
                  &readRange<V2i, &ParticleSystem::particles_per_spawn_range>,
                  &writeRange<V2i, &ParticleSystem::particles_per_spawn_range>)
        .property("spawn_frequency_range", &readRange<V2, &ParticleSystem::spawn_frequency_range>,
                  &writeRange<V2, &ParticleSystem::spawn_frequency_range>)
        .property("speed_range", &readRange<V2, &ParticleSystem::speed_range>,
                  &writeRange<V2, &ParticleSystem::speed_range>)
        .property("acceleration_range_x", &readRange<V2, &ParticleSystem::acceleration_range_x>,
                  &writeRange<V2, &ParticleSystem::acceleration_range_x>)
        .property("acceleration_range_y", &readRange<V2, &ParticleSystem::acceleration_range_y>,
                  &writeRange<V2, &ParticleSystem::acceleration_range_y>)
        .property("position_range", &readRange<V2, &ParticleSystem::position_range>,
                  &writeRange<V2, &ParticleSystem::position_range>)
        .property("initial_rotation_range", &readRange<V2, &ParticleSystem::initial_rotation_range>,
                  &writeRange<V2, &ParticleSystem::initial_rotation_range>)
        .property("rotation_speed_range", &readRange<V2, &ParticleSystem::rotation_speed_range>,
                  &writeRange<V2, &ParticleSystem::rotation_speed_range>)
        .property("cone_angle_range", &readRange<V2, &ParticleSystem::cone_angle_range>,
                  &writeRange<V2, &ParticleSystem::cone_angle_range>)
        .def_readwrite("follow_system", &ParticleSystem::follow_system)
        .def("clearScaleRanges", &ParticleSystem::clearScaleRanges)
        .def("addScaleRange", &addScaleRange)
        .def("clearColorRanges", &ParticleSystem::clearColorRanges)
        .def("addColorRange", &addColorRange);
}

} // namespace lua
