#pragma once
// An immutable indexed triangle mesh in two GL buffer objects, read from a
// ".obj" file or built in. Made through create(), which uploads the data
// once (GL_STATIC_DRAW); the destructor deletes both buffers.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/URI.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "resources/Mesh.h"

namespace engine {

// One vertex as stored in a static mesh's buffer: 32 bytes, position at
// byte 0, normal at byte 12, texture coordinates at byte 24.
struct StaticMeshVertex {
    Vector3<float> position;
    Vector3<float> normal;
    Vector2<float> texCoords;
};

// The CPU side of a static mesh: distinct vertices and three 16-bit
// indices per triangle, counter-clockwise.
struct StaticMeshData {
    // 16-bit indices address at most this many vertices.
    static constexpr size_t kMaxVertices = 65536;

    std::vector<StaticMeshVertex> vertices;
    std::vector<uint16_t> indices;
};

class StaticMesh : public Mesh {
    ZV_DECLARE_CLASS()
public:
    // Uploads `data` into new GL buffers and names the mesh `uri`. Null when
    // the data is inconsistent: more than kMaxVertices vertices, an index
    // count that is not a multiple of 3, an index that names no vertex, or
    // more than kMaxDrawPrimitives triangles.
    static std::shared_ptr<StaticMesh> create(const URI& uri, const StaticMeshData& data);
    ~StaticMesh() override;

    // The extension-less name the mesh was requested under.
    const URI& getURI() const { return m_uri; }
    uint32_t getTriangleCount() const { return m_triangleCount; }
    // GL buffer names (0 when no context was current).
    unsigned int getVertexBuffer() const { return m_vertexBuffer; }
    unsigned int getIndexBuffer() const { return m_indexBuffer; }

    // Binds both buffers; enables the vertex (3 floats), normal and (texture
    // unit 0) texture-coordinate arrays at stride 32; disables the colour
    // array, so the current colour applies.
    void bind() override;
    // glDrawElements of every triangle (GL_UNSIGNED_SHORT); nothing for a
    // mesh without triangles or without buffers.
    void render() override;

    // Meshes of at most this many vertices (the sprite quad among them) keep
    // a copy of their data, so that the renderer can transform many of them
    // on the CPU and draw them in one call.
    static constexpr size_t kBatchableVertices = 16;
    // That copy; null for a larger mesh and for one that render() would not
    // draw (no triangles or no buffers).
    const StaticMeshData* batchData() const { return m_batchable ? &m_small : nullptr; }

private:
    StaticMesh(const URI& uri, const StaticMeshData& data);

    URI m_uri;
    uint32_t m_triangleCount = 0;
    unsigned int m_vertexBuffer = 0;
    unsigned int m_indexBuffer = 0;
    StaticMeshData m_small;
    bool m_batchable = false;
};

} // namespace engine
