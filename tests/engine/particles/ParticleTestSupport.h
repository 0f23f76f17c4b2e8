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
#include "support/FakeActorAssets.h"

namespace particles_test {

using engine::DynamicActorMesh;
using engine::DynamicMeshVertex;
using engine::ParticlePool;
using engine::ParticleSystem;

// A dynamic mesh without GL: remembers its layout, every reset and the
// vertices of every flush (capped at the maximum, like the real one).
class FakeFillMesh : public engine::ActorMesh, public DynamicActorMesh {
public:
    struct Reset {
        DynamicMeshVertex::VertexType type;
        PrimitiveType primitive;
        uint32_t maxVertices;
    };

    FakeFillMesh(const DynamicMeshVertex::VertexType& type, PrimitiveType primitive,
                 uint32_t maxVertices)
        : m_type(type), m_primitive(primitive), m_maxVertices(maxVertices) {}

    bool isDynamic() const override { return true; }
    void reset(const DynamicMeshVertex::VertexType& type, PrimitiveType primitive,
               uint32_t maxVertices) override {
        resets.push_back({type, primitive, maxVertices});
        m_type = type;
        m_primitive = primitive;
        m_maxVertices = maxVertices;
        pending.clear();
        drawn.clear();
    }
    void add(const DynamicMeshVertex& vertex) override { pending.push_back(vertex); }
    void flush() override {
        added.push_back(pending.size());
        if (pending.size() > m_maxVertices) pending.resize(m_maxVertices);
        drawn = pending;
        pending.clear();
        ++flushes;
    }

    const DynamicMeshVertex::VertexType& type() const { return m_type; }
    PrimitiveType primitive() const { return m_primitive; }
    uint32_t maxVertices() const { return m_maxVertices; }

    std::vector<Reset> resets;
    std::vector<DynamicMeshVertex> pending;
    std::vector<DynamicMeshVertex> drawn;
    // Vertices added before each flush (before the cut at the maximum).
    std::vector<size_t> added;
    int flushes = 0;

private:
    DynamicMeshVertex::VertexType m_type;
    PrimitiveType m_primitive;
    uint32_t m_maxVertices;
};

// Installed for its lifetime: makes FakeFillMesh objects and records every
// request and every mesh handed back.
class FakeParticleAssets : public test::FakeActorAssets {
public:
    struct Request {
        DynamicMeshVertex::VertexType type;
        int primitive;
        uint32_t maxVertices;
    };

    void releaseDynamicMesh(const engine::ActorMesh* mesh) override { released.push_back(mesh); }
    std::shared_ptr<DynamicActorMesh> createDynamicMesh(const DynamicMeshVertex::VertexType& type,
                                                        int primitive,
                                                        uint32_t maxVertices) override {
        requests.push_back({type, primitive, maxVertices});
        auto mesh = std::make_shared<FakeFillMesh>(
            type, static_cast<DynamicActorMesh::PrimitiveType>(primitive), maxVertices);
        made.push_back(mesh);
        return mesh;
    }

    std::vector<Request> requests;
    std::vector<std::shared_ptr<FakeFillMesh>> made;
    std::vector<const engine::ActorMesh*> released;
};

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
