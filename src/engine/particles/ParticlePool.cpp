#include "engine/particles/ParticlePool.h"

namespace engine {

namespace {

// Set once the shared pool is destroyed; a plain bool stays readable during
// the rest of static destruction.
bool g_sharedGone = false;

struct SharedPool {
    ~SharedPool() { g_sharedGone = true; }
    ParticlePool pool;
};

} // namespace

std::unique_ptr<Particle> ParticlePool::take() {
    if (m_free.empty()) return std::make_unique<Particle>();
    std::unique_ptr<Particle> particle = std::move(m_free.back());
    m_free.pop_back();
    particle->reset();
    return particle;
}

void ParticlePool::giveBack(std::unique_ptr<Particle> particle) {
    if (particle) m_free.push_back(std::move(particle));
}

ParticlePool* ParticlePool::shared() {
    static SharedPool holder;
    return g_sharedGone ? nullptr : &holder.pool;
}

std::unique_ptr<Particle> ParticlePool::takeShared() {
    ParticlePool* pool = shared();
    return pool ? pool->take() : std::make_unique<Particle>();
}

void ParticlePool::giveBackShared(std::unique_ptr<Particle> particle) {
    if (ParticlePool* pool = shared()) pool->giveBack(std::move(particle));
}

} // namespace engine
