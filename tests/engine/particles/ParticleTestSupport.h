#pragma once
// Shared pieces of the particle tests: a fillable mesh that records what it
// is given, an asset source that makes them, a fixture that spawns systems
// under a root actor, and the documented random formulas computed from raw
// rand() values so that draw orders can be checked against a seeded run.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/DynamicActorMesh.h"
#include "engine/RootActor.h"
#include "engine/particles/ParticlePool.h"
#include "engine/particles/ParticleSystem.h"
#include "support/FakeFillMesh.h"

namespace particles_test {

using engine::DynamicActorMesh;
using engine::DynamicMeshVertex;
using engine::ParticlePool;
using engine::ParticleSystem;

using FakeFillMesh = test::FakeFillMesh;
using FakeParticleAssets = test::FakeMeshAssets;

// The mesh `system` shows, as the fake; null when it shows none or another kind.
inline FakeFillMesh* fakeMeshOf(const ParticleSystem& system) {
    return dynamic_cast<FakeFillMesh*>(system.getMesh().get());
}

// Particles in the shared pool now.
inline size_t pooled() {
    const ParticlePool* pool = ParticlePool::shared();
    return pool ? pool->size() : 0;
}

// The documented formulas of randomFloat and randomInt, from one raw value.
inline float floatFrom(int raw, float min, float max) {
    return static_cast<float>(raw) * (max - min) * (1.0f / 2147483648.0f) + min;
}
inline int intFrom(int raw, int min, int max) {
    return min + raw % (max - min + 1);
}

// Systems spawned under a root actor; the tree is deleted afterwards.
class ParticleFixture : public testing::Test {
protected:
    ~ParticleFixture() override { engine::ActorBase::deleteOwnedTree(&root); }

    // A system spawned under `owner` (the root by default) with one particle
    // per tick and everything else at its defaults.
    ParticleSystem* spawnSystem(engine::ActorBase* owner = nullptr) {
        auto* system = new ParticleSystem;
        (owner ? owner : &root)->spawn(system);
        system->particles_per_spawn_range = Vector2<int>(1, 1);
        system->lifetime_range = Vector2<float>(100.0f, 100.0f);
        return system;
    }

    engine::RootActor root;
};

} // namespace particles_test
