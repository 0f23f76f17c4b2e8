#pragma once
// Particles that are not in use, kept for the next emission of any particle
// system: a dying particle goes on the back, a new one is taken from the back
// (reset to the new-particle state) or allocated when the pool is empty.
//
// Ownership: the pool owns the particles it holds and frees them when it is
// destroyed; a taken particle belongs to the taker. The process-wide pool
// (shared) lives until static destruction at exit; takeShared and
// giveBackShared go on working after that (allocating and freeing directly),
// so a particle system deleted during exit never reaches a destroyed pool.
// Main thread only; no locking.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/particles/Particle.h"

namespace engine {

class ParticlePool {
public:
    ParticlePool() = default;
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // A particle in the new-particle state: the back of the pool, or a new one.
    std::unique_ptr<Particle> take();
    // Puts `particle` on the back of the pool; null is ignored.
    void giveBack(std::unique_ptr<Particle> particle);
    // How many particles the pool holds.
    size_t size() const { return m_free.size(); }

    // The pool shared by every particle system; null once it has been
    // destroyed at exit.
    static ParticlePool* shared();
    // take / giveBack on the shared pool (a plain allocation / deletion once
    // it is gone).
    static std::unique_ptr<Particle> takeShared();
    static void giveBackShared(std::unique_ptr<Particle> particle);

private:
    std::vector<std::unique_ptr<Particle>> m_free;
};

} // namespace engine
