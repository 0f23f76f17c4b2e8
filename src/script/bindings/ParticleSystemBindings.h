#pragma once
// The script class ParticleSystem (base ActorBase, constructor without
// arguments). Class constants Sphere = 0 and Cone = 1; properties in order
// max_particles, particle_size, explosion, lifetime, shape, lifetime_range,
// particles_per_spawn_range, spawn_frequency_range, speed_range,
// acceleration_range_x, acceleration_range_y, position_range,
// initial_rotation_range (degrees), rotation_speed_range (degrees per
// second), cone_angle_range (degrees), follow_system; methods
// clearScaleRanges, addScaleRange(v2f), clearColorRanges,
// addColorRange(colorf); and fast_cast / exact_cast. An add to a key table
// that holds ParticleSystem::kCurveKeyLimit keys raises a Lua error.
//
// Vector properties are copies: write the whole value back to change one.
// max_particles takes a whole number of particles (truncated toward 0):
// NaN or a negative number raises a Lua error; above the engine's limit it
// is lowered to the limit. shape takes any whole number (truncated toward
// 0, clamped to the int range; NaN raises): 0 is Sphere, anything else
// draws like Cone. Writing lifetime restarts an explosion's emission time.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindParticleSystem();

} // namespace lua
