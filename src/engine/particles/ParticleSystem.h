#pragma once
// An actor that emits, moves, ages and draws 2-D particles: textured quads
// in its own local space, each with its own life, velocity, acceleration,
// rotation, scale curve and colour curve.
//
// Every tick it runs the actor's tick, keeps its particles in place in the
// world while it moves (unless follow_system), moves and ages them, emits
// new ones on a random timer and rewrites its dynamic mesh. A system with
// `explosion` set emits only while its remaining lifetime is above 0 and
// then, once its last particle has died, destroys itself.
//
// Randomness: randomFloat / randomInt (Random.h) over the C library
// generator, drawn in a fixed order that seeded runs repeat exactly. Each
// range is a (min, max) pair; min above max reverses a float interval.
//
// Drawing: `created` asks the installed asset source for a dynamic mesh of
// max_particles x 6 vertices (colour and texture coordinates, triangles).
// Without a source, or with a mesh that cannot be filled (a static one set
// later), the system simulates and emits but draws nothing.
//
// Particles come from and go back to the process-wide ParticlePool; the
// system owns its live ones until they die, it is destroyed or it is
// deleted (all three return them to the pool).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/DynamicActorMesh.h"
#include "engine/DynamicMeshVertex.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/particles/Particle.h"

namespace engine {

class ParticleSystem : public ActorBase {
    ZV_DECLARE_CLASS()
public:
    using Particle = engine::Particle;

    // Direction law of new particles. Sphere: an angle drawn from 0 to 360
    // degrees; Cone (and any other value): an angle drawn from
    // cone_angle_range. Angles are degrees counter-clockwise from +x, y up.
    enum Shape : int32_t { Sphere = 0, Cone = 1 };

    // Largest max_particles (a mesh of 393,216 vertices); larger requests
    // are lowered to it.
    static constexpr uint32_t kMaxParticlesLimit = 65536;
    // Most particles one emission makes; a larger count drawn from
    // particles_per_spawn_range is lowered to it (logged).
    static constexpr int kSpawnLimit = 4096;
    // Most particles one system keeps alive (particles beyond max_particles
    // still move and age, undrawn, up to this bound). A particle emitted
    // beyond it is dropped, but its random draws are made all the same, so
    // the sequence of draws does not depend on the bound.
    static constexpr size_t kLiveParticlesLimit = kMaxParticlesLimit;
    // Most keys of each curve. Every new particle copies its curves whole,
    // and the pool keeps a particle's key storage for good, so the tables
    // are bounded like the counts above; an effect uses a handful of keys.
    static constexpr size_t kCurveKeyLimit = 16;
    // Degrees to radians as the particle math uses it.
    static constexpr float kDegreesToRadians = 0.017453294f;

    ParticleSystem();
    // Releases weak references, then returns every live particle to the pool.
    ~ParticleSystem() override;

    // The actor's initialize (script hook "initialize"), then the defaults:
    // max_particles 256, particle_size (1, 1), explosion false,
    // destroy-when-finished true, lifetime and remaining lifetime 0, shape
    // Sphere, spawn timer 0, follow_system false and the last world location
    // set to the current one. Ranges and key tables keep what the script set.
    void initialize() override;
    // The actor's created (script hook "created"), then, when an asset source
    // is installed, a new dynamic mesh sized by max_particles becomes the mesh
    // (the previous dynamic mesh is handed back).
    void created() override;
    // Returns every live particle to the pool, then the actor's destroy.
    void destroy() override;
    // The actor's tick (texture, actions, script "tick"); nothing more once
    // that has destroyed the system. Then movement compensation, the update
    // of every live particle (dead ones go to the pool), emission, the mesh,
    // and for an explosion the count-down that ends in destroy.
    void tick(float dt) override;
    // Rewrites the mesh with a quad per particle for the oldest
    // max_particles particles and flushes it; nothing without a mesh that
    // can be filled.
    void updateMesh();

    // Most particles drawn; sizes the mesh (x 6 vertices).
    uint32_t getMaxParticles() const { return m_maxParticles; }
    // Stores `count` (a script number, truncated toward 0): negative gives 0,
    // above kMaxParticlesLimit gives the limit (both logged); NaN is refused
    // (logged, nothing changes). A mesh that can be filled is reset to the
    // particle layout with the new count x 6 vertices.
    void setMaxParticles(double count);

    // Emission time of an explosion, seconds.
    float getLifetime() const { return m_lifetime; }
    // Stores `seconds` as the lifetime and the remaining lifetime, so it
    // restarts an explosion's emission time. A NaN lifetime counts as run out.
    void setLifetime(float seconds);
    // What is left of the lifetime, seconds; counts down on explosions only.
    float getRemainingLifetime() const { return m_remainingLifetime; }
    // Seconds until the next emission (0 or less: the next tick emits).
    float getSpawnTimer() const { return m_spawnTimer; }
    // World position of the system at the last movement compensation.
    const Vector3<float>& getLastWorldLocation() const { return m_lastWorldLocation; }

    // Whether an explosion destroys the system once it is done (default
    // true; not visible to scripts).
    bool getDestroyWhenFinished() const { return m_destroyWhenFinished; }
    void setDestroyWhenFinished(bool destroy) { m_destroyWhenFinished = destroy; }

    // Key tables of the scale and colour curves of particles born from now
    // on. A scale key is a (min, max) range drawn per particle; a colour key
    // is a fixed colour. Each table holds at most kCurveKeyLimit keys: an
    // add to a full table changes nothing and says false.
    bool addScaleRange(const Vector2<float>& range);
    void clearScaleRanges() { m_scaleRanges.clear(); }
    bool addColorRange(const Color<float>& color);
    void clearColorRanges() { m_colorRanges.clear(); }
    const std::vector<Vector2<float>>& getScaleRanges() const { return m_scaleRanges; }
    const std::vector<Color<float>>& getColorRanges() const { return m_colorRanges; }

    // Live particles, oldest first.
    int getNumParticles() const { return static_cast<int>(m_particles.size()); }
    // The live particle at `index`; null outside 0..getNumParticles()-1.
    const Particle* getParticle(int index) const;

    // The vertex layout of the particle mesh: colour and texture coordinates,
    // no normal (36 bytes a vertex).
    static DynamicMeshVertex::VertexType particleVertexType();

    // Width and height of a particle quad before the particle's own scale.
    Vector2<float> particle_size{1.0f, 1.0f};
    // Emit only while the remaining lifetime is above 0, then self-destroy.
    bool explosion = false;
    Shape shape = Sphere;
    // Life of a new particle, seconds.
    Vector2<float> lifetime_range;
    // Particles per emission, both ends included (see kSpawnLimit).
    Vector2<int> particles_per_spawn_range;
    // Seconds until the next emission, drawn at each emission.
    Vector2<float> spawn_frequency_range;
    // Initial speed along the direction, units per second.
    Vector2<float> speed_range;
    // Acceleration of a particle, units per second squared.
    Vector2<float> acceleration_range_x;
    Vector2<float> acceleration_range_y;
    // Distance of the birth point from the centre along the direction.
    Vector2<float> position_range;
    // Degrees, and degrees per second.
    Vector2<float> initial_rotation_range;
    Vector2<float> rotation_speed_range;
    // Direction angles of a Cone, degrees.
    Vector2<float> cone_angle_range;
    // Particles move with the system instead of staying put in the world.
    bool follow_system = false;

private:
    // The (x, y) shift that keeps particles in place in the world since the
    // last call; (0, 0) with follow_system or an owner transform that cannot
    // be inverted (then the last world location is kept for later).
    Vector2<float> compensation();
    // Ages one particle by dt and moves it (plus `shift`); advances its
    // curves and rotation.
    static void advance(Particle& particle, float dt, const Vector2<float>& shift);
    // Moves and ages every live particle; dead ones go to the pool.
    void updateParticles(float dt, const Vector2<float>& shift);
    // The spawn timer and, when it has run out, one emission.
    void emit(float dt);
    // One new particle at the end of the list.
    // False when the particle was dropped at kLiveParticlesLimit.
    bool emitOne();
    // The number of particles one emission makes: one randomInt draw over
    // particles_per_spawn_range, at most kSpawnLimit (0 or less: none).
    int drawSpawnCount() const;
    // Every live particle back to the pool; the list is emptied.
    void releaseParticles();

    uint32_t m_maxParticles = 256;
    bool m_destroyWhenFinished = true;
    float m_lifetime = 0.0f;
    float m_remainingLifetime = 0.0f;
    std::vector<std::unique_ptr<Particle>> m_particles;
    float m_spawnTimer = 0.0f;
    Vector3<float> m_lastWorldLocation{0.0f, 0.0f, 0.0f};
    std::vector<Vector2<float>> m_scaleRanges;
    std::vector<Color<float>> m_colorRanges;
};

} // namespace engine
