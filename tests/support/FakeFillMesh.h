#pragma once
// A dynamic mesh without GL that records what it is given, and an asset
// source (installed for its lifetime) that makes them: for tests of actors
// that fill their own geometry.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/DynamicActorMesh.h"
#include "support/FakeActorAssets.h"

namespace test {

// A dynamic mesh without GL: remembers its layout, every reset and the
// vertices of every flush (capped at the maximum, like the real one).
class FakeFillMesh : public engine::ActorMesh, public engine::DynamicActorMesh {
public:
    struct Reset {
        engine::DynamicMeshVertex::VertexType type;
        PrimitiveType primitive;
        uint32_t maxVertices;
    };

    FakeFillMesh(const engine::DynamicMeshVertex::VertexType& type, PrimitiveType primitive,
                 uint32_t maxVertices)
        : m_type(type), m_primitive(primitive), m_maxVertices(maxVertices) {}

    bool isDynamic() const override { return true; }
    void reset(const engine::DynamicMeshVertex::VertexType& type, PrimitiveType primitive,
               uint32_t maxVertices) override {
        resets.push_back({type, primitive, maxVertices});
        m_type = type;
        m_primitive = primitive;
        m_maxVertices = maxVertices;
        pending.clear();
        drawn.clear();
    }
    void add(const engine::DynamicMeshVertex& vertex) override { pending.push_back(vertex); }
    void flush() override {
        added.push_back(pending.size());
        if (pending.size() > m_maxVertices) pending.resize(m_maxVertices);
        drawn = pending;
        pending.clear();
        ++flushes;
    }

    const engine::DynamicMeshVertex::VertexType& type() const { return m_type; }
    PrimitiveType primitive() const { return m_primitive; }
    uint32_t maxVertices() const { return m_maxVertices; }

    std::vector<Reset> resets;
    std::vector<engine::DynamicMeshVertex> pending;
    std::vector<engine::DynamicMeshVertex> drawn;
    // Vertices added before each flush (before the cut at the maximum).
    std::vector<size_t> added;
    int flushes = 0;

private:
    engine::DynamicMeshVertex::VertexType m_type;
    PrimitiveType m_primitive;
    uint32_t m_maxVertices;
};

// Installed for its lifetime: makes FakeFillMesh objects and records every
// request and every mesh handed back.
class FakeMeshAssets : public test::FakeActorAssets {
public:
    struct Request {
        engine::DynamicMeshVertex::VertexType type;
        int primitive;
        uint32_t maxVertices;
    };

    void releaseDynamicMesh(const engine::ActorMesh* mesh) override { released.push_back(mesh); }
    std::shared_ptr<engine::DynamicActorMesh>
    createDynamicMesh(const engine::DynamicMeshVertex::VertexType& type, int primitive,
                      uint32_t maxVertices) override {
        requests.push_back({type, primitive, maxVertices});
        auto mesh = std::make_shared<FakeFillMesh>(
            type, static_cast<engine::DynamicActorMesh::PrimitiveType>(primitive), maxVertices);
        made.push_back(mesh);
        return mesh;
    }

    std::vector<Request> requests;
    std::vector<std::shared_ptr<FakeFillMesh>> made;
    std::vector<const engine::ActorMesh*> released;
};

} // namespace test
