/*
 * Runs the particle actor: each tick ages and moves live particles, drops the dead into the shared
 * pool, emits new ones when the spawn timer runs out and rebuilds the dynamic mesh from the
 * survivors. Particles sit in m_particles oldest first; advance works on one particle,
 * updateParticles compacts the list, and emit and emitOne draw new particles in a fixed order of
 * random calls. compensation feeds updateParticles the shift that keeps particles fixed in the
 * world, and updateMesh reads the list last, so the mesh shows this tick's state.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/ActorAssets.h"
#include "engine/DebugLog.h"
#include "engine/Random.h"
#include "engine/math/ElementMath.h"
#include "engine/math/Matrix4.h"
#include "engine/particles/ParticlePool.h"

namespace engine {

ZV_DEFINE_CLASS(ParticleSystem, ActorBase, "ParticleSystem")

namespace {

constexpr uint32_t kDefaultMaxParticles = 256;
// Each particle is drawn as two separate triangles with no shared vertices.
constexpr uint32_t kVerticesPerParticle = 6;

// The particle quad: two triangles of a unit square centred on the origin.
struct QuadCorner {
    float x, y, u, v;
};
// Texture coordinates are the corner plus 0.5, so (-0.5, 0.5) maps to (0, 1); both triangles wind
// counter-clockwise with y up.
constexpr QuadCorner kQuad[kVerticesPerParticle] = {
    {-0.5f, 0.5f, 0.0f, 1.0f}, {-0.5f, -0.5f, 0.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 0.0f},
    {-0.5f, 0.5f, 0.0f, 1.0f}, {0.5f, -0.5f, 1.0f, 0.0f},  {0.5f, 0.5f, 1.0f, 1.0f},
};

// One value drawn from a (min, max) range (one rand() call).
float drawFrom(const Vector2<float>& range) {
    return randomFloat(range.x, range.y);
}

// How far a curve key has run: 1 - remaining / duration in [0, 1]; a key
// without a positive duration has run out (no division by 0), and NaN gives 0.
float keyProgress(float remaining, float duration) {
    // For example, duration 2 and remaining 0.5 give 0.75; a NaN remaining fails both comparisons
    // below and gives 0.
    if (!(duration > 0.0f)) return 1.0f;
    const float t = 1.0f - remaining / duration;
    if (t > 1.0f) return 1.0f;
    return t >= 0.0f ? t : 0.0f;
}

// A colour channel in [0, 1]; NaN gives 0 (unlike math::clampUnit, which keeps NaN).
float channelInUnit(float v) {
    if (v > 1.0f) return 1.0f;
    return v >= 0.0f ? v : 0.0f;
}

bool isFinite(const Vector3<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    releaseAnchor();
    releaseParticles();
}

void ParticleSystem::initialize() {
    ActorBase::initialize();
    m_maxParticles = kDefaultMaxParticles;
    particle_size = Vector2<float>(1.0f, 1.0f);
    explosion = false;
    m_destroyWhenFinished = true;
    m_lifetime = 0.0f;
    m_remainingLifetime = 0.0f;
    shape = Sphere;
    m_spawnTimer = 0.0f;
    // Makes the first compensation measure movement from where the system stands now.
    m_lastWorldLocation = getWorldLocation();
    follow_system = false;
}

void ParticleSystem::created() {
    ActorBase::created();
    ActorAssets* assets = actorAssets();
    if (!assets) return;
    setMesh(
        asActorMesh(assets->createDynamicMesh(particleVertexType(), DynamicActorMesh::TriangleList,
                                              m_maxParticles * kVerticesPerParticle)));
}

void ParticleSystem::destroy() {
    releaseParticles();
    ActorBase::destroy();
}

void ParticleSystem::tick(float dt) {
    ActorBase::tick(dt);
    // A script tick may destroy the system, and its particles are already back in the pool.
    if (isDestroyed()) return; // its particles went back with destroy
    // Existing particles move before emission, so newborns are not aged in the tick they are born
    // and are drawn in their birth state.
    updateParticles(dt, compensation());
    emit(dt);
    updateMesh();
    if (!explosion) return;
    m_remainingLifetime -= dt;
    // A NaN remaining lifetime fails this test and counts as run out.
    if (m_remainingLifetime > 0.0f) return;
    if (m_particles.empty() && m_destroyWhenFinished) destroy();
}

void ParticleSystem::updateMesh() {
    DynamicActorMesh* mesh = asDynamicActorMesh(getMesh().get());
    if (!mesh) return;
    // Particles past m_maxParticles stay alive but get no quad.
    const size_t drawn = std::min(m_particles.size(), static_cast<size_t>(m_maxParticles));
    for (size_t i = 0; i < drawn; ++i) {
        const Particle& p = *m_particles[i];
        // A corner is scaled, then rotated, then translated: particle_size (2, 1) with scale 0.5
        // gives a 1 by 0.5 quad.
        const Matrix4<float> m =
            Matrix4<float>::createTranslate(p.position.x, p.position.y, 0.0f) *
            Matrix4<float>::createRotateZ(p.rotation * kDegreesToRadians) *
            Matrix4<float>::createScale(particle_size.x * p.scale, particle_size.y * p.scale, 1.0f);
        for (const QuadCorner& corner : kQuad) {
            const Vector3<float> location = m * Vector3<float>(corner.x, corner.y, 0.0f);
            mesh->add(DynamicMeshVertex(location, Vector3<float>(0.0f, 0.0f, 0.0f), p.color,
                                        Vector2<float>(corner.u, corner.v)));
        }
    }
    mesh->flush();
}

void ParticleSystem::setMaxParticles(double count) {
    // NaN fails every comparison below and would reach the cast, so it is caught first.
    if (std::isnan(count)) {
        dbg::print("ParticleSystem: max_particles NaN refused; keeping %u", m_maxParticles);
        return;
    }
    uint32_t stored = 0;
    // Exactly the limit is stored without a log line; 70000 is lowered to 65536, -3 gives 0 and
    // 12.9 gives 12.
    if (count >= static_cast<double>(kMaxParticlesLimit)) {
        if (count > static_cast<double>(kMaxParticlesLimit))
            dbg::print("ParticleSystem: max_particles %g lowered to %u", count, kMaxParticlesLimit);
        stored = kMaxParticlesLimit;
    } else if (count < 0.0) {
        dbg::print("ParticleSystem: max_particles %g raised to 0", count);
    } else {
        stored = static_cast<uint32_t>(count); // in [0, limit): the conversion is defined
    }
    m_maxParticles = stored;
    if (DynamicActorMesh* mesh = asDynamicActorMesh(getMesh().get()))
        mesh->reset(particleVertexType(), DynamicActorMesh::TriangleList,
                    m_maxParticles * kVerticesPerParticle);
}

bool ParticleSystem::addScaleRange(const Vector2<float>& range) {
    if (m_scaleRanges.size() >= kCurveKeyLimit) return false;
    m_scaleRanges.push_back(range);
    return true;
}

bool ParticleSystem::addColorRange(const Color<float>& color) {
    if (m_colorRanges.size() >= kCurveKeyLimit) return false;
    m_colorRanges.push_back(color);
    return true;
}

void ParticleSystem::setLifetime(float seconds) {
    m_lifetime = seconds;
    m_remainingLifetime = seconds;
}

const Particle* ParticleSystem::getParticle(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_particles.size()) return nullptr;
    return m_particles[static_cast<size_t>(index)].get();
}

DynamicMeshVertex::VertexType ParticleSystem::particleVertexType() {
    return DynamicMeshVertex::VertexType(false, true, true);
}

Vector2<float> ParticleSystem::compensation() {
    if (follow_system) return Vector2<float>(0.0f, 0.0f);
    const Matrix4<float> ownerToWorld = getOwnerToWorldMx();
    // An owner scaled to 0 has no inverse: its infinities or NaN would reach
    // every particle. Keep the last location until the owner can be inverted.
    const Vector3<float> p = ownerToWorld.inverted() * m_lastWorldLocation;
    // m_lastWorldLocation is not updated here, so the next invertible tick shifts by the whole
    // movement since the last good one.
    if (!isFinite(p)) return Vector2<float>(0.0f, 0.0f);
    const Vector2<float> shift(p.x - location.x, p.y - location.y);
    m_lastWorldLocation = ownerToWorld * location;
    return shift;
}

void ParticleSystem::advance(Particle& p, float dt, const Vector2<float>& shift) {
    // Velocity changes before position: acceleration 10, dt 0.1 and speed 0 give speed 1 and a
    // move of 0.1.
    p.remaining -= dt;
    p.velocity.x += p.acceleration.x * dt;
    p.velocity.y += p.acceleration.y * dt;
    p.position.x += p.velocity.x * dt + shift.x;
    p.position.y += p.velocity.y * dt + shift.y;
    // A curve needs a current key and a next one; the last key is held to the end of the
    // particle's life. With keys 1 and 3 lasting 1 second, 0.25 seconds in gives scale 1.5.
    if (p.scale_keys.size() >= 2) {
        Particle::ScaleKey& k = p.scale_keys[0];
        const float next = p.scale_keys[1].value;
        k.remaining -= dt;
        const float t = keyProgress(k.remaining, k.duration);
        p.scale = k.value + t * (next - k.value);
        // The run-out key snaps to the next value and is removed; the next key then runs its full
        // duration from the next tick.
        if (!(k.remaining > 0.0f)) {
            p.scale = next;
            p.scale_keys.pop_front();
        }
    }
    if (p.color_keys.size() >= 2) {
        Particle::ColorKey& k = p.color_keys[0];
        const Color<float> next = p.color_keys[1].color;
        k.remaining -= dt;
        const float t = keyProgress(k.remaining, k.duration);
        p.color = Color<float>(channelInUnit(k.color.r + t * (next.r - k.color.r)),
                               channelInUnit(k.color.g + t * (next.g - k.color.g)),
                               channelInUnit(k.color.b + t * (next.b - k.color.b)),
                               channelInUnit(k.color.a + t * (next.a - k.color.a)));
        if (!(k.remaining > 0.0f)) {
            p.color = next;
            p.color_keys.pop_front();
        }
    }
    p.rotation += p.rotation_speed * dt;
}

void ParticleSystem::updateParticles(float dt, const Vector2<float>& shift) {
    // One stable pass: survivors keep their order, the dead go to the pool.
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        advance(*m_particles[i], dt, shift);
        // A NaN remaining fails the test, so such a particle dies.
        if (!(m_particles[i]->remaining > 0.0f)) {
            // The moved-from slot is either overwritten by a later survivor or cut off by the
            // resize.
            ParticlePool::giveBackShared(std::move(m_particles[i]));
            continue;
        }
        if (kept != i) m_particles[kept] = std::move(m_particles[i]);
        ++kept;
    }
    m_particles.resize(kept);
}

void ParticleSystem::emit(float dt) {
    // The spawn timer does not count down while an explosion has run out.
    if (explosion && !(m_remainingLifetime > 0.0f)) return;
    m_spawnTimer -= dt;
    if (m_spawnTimer > 0.0f) return;
    // The timer is redrawn, not added to, so time left over past 0 is not carried into the next
    // wait.
    m_spawnTimer = drawFrom(spawn_frequency_range);
    const int count = drawSpawnCount();
    int dropped = 0;
    for (int i = 0; i < count; ++i)
        if (!emitOne()) ++dropped;
    if (dropped > 0)
        dbg::print("ParticleSystem: %d particles dropped at the limit of %u live particles",
                   dropped, static_cast<unsigned>(kLiveParticlesLimit));
}

int ParticleSystem::drawSpawnCount() const {
    const int count = randomInt(particles_per_spawn_range.x, particles_per_spawn_range.y);
    if (count > kSpawnLimit) {
        dbg::print("ParticleSystem: %d particles in one emission lowered to %d", count,
                   kSpawnLimit);
        return kSpawnLimit;
    }
    return count; // 0 or less emits nothing
}

bool ParticleSystem::emitOne() {
    std::unique_ptr<Particle> p = ParticlePool::takeShared();
    p->life = drawFrom(lifetime_range);
    p->remaining = p->life;

    // Draw order for each particle: life, angle, distance, speed, y acceleration, x acceleration,
    // scale keys, initial rotation and rotation speed; a Sphere still makes its angle draw.
    const float angle = shape == Sphere ? randomFloat(0.0f, 360.0f) : drawFrom(cone_angle_range);
    const float radians = angle * kDegreesToRadians;
    const float s = math::sinOf(radians);
    const float co = math::cosOf(radians);
    // Divides out rounding in sin and cos; a NaN length keeps the raw values.
    const float length = math::sqrtOf(co * co + s * s);
    const float dx = length > 0.0f ? co / length : co;
    const float dy = length > 0.0f ? s / length : s;

    const float distance = drawFrom(position_range);
    p->position = Vector2<float>(dx * distance, dy * distance);
    const float speed = drawFrom(speed_range);
    p->velocity = Vector2<float>(dx * speed, dy * speed);
    const float ay = drawFrom(acceleration_range_y);
    const float ax = drawFrom(acceleration_range_x);
    p->acceleration = Vector2<float>(ax, ay);

    if (!m_scaleRanges.empty()) {
        // The life is split evenly over the keys: life 3 with three keys gives 1 second each, so
        // the curve reaches its last key at 2 seconds and holds it for the last second.
        const float duration = p->life / static_cast<float>(m_scaleRanges.size());
        for (size_t i = 0; i < m_scaleRanges.size(); ++i)
            p->scale_keys.push_back({drawFrom(m_scaleRanges[i]), duration, duration});
        p->scale = p->scale_keys.front().value;
    }
    if (!m_colorRanges.empty()) {
        const float duration = p->life / static_cast<float>(m_colorRanges.size());
        for (size_t i = 0; i < m_colorRanges.size(); ++i)
            p->color_keys.push_back({m_colorRanges[i], duration, duration});
        p->color = p->color_keys.front().color;
    } else {
        // Without colour keys the particle takes the system's color and keeps it for life.
        p->color = color;
    }

    p->rotation = drawFrom(initial_rotation_range);
    p->rotation_speed = drawFrom(rotation_speed_range);
    // The check comes after every draw, so a dropped particle uses up the same random values as a
    // kept one.
    if (m_particles.size() >= kLiveParticlesLimit) {
        ParticlePool::giveBackShared(std::move(p));
        return false;
    }
    m_particles.push_back(std::move(p));
    return true;
}

void ParticleSystem::releaseParticles() {
    for (size_t i = 0; i < m_particles.size(); ++i)
        ParticlePool::giveBackShared(std::move(m_particles[i]));
    m_particles.clear();
}

} // namespace engine
