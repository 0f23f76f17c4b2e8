/*
 * Uploads a static mesh's interleaved vertices and 16-bit indices into two GL buffers, then binds
 * them as fixed-function client arrays and draws them as indexed triangles. create rejects
 * inconsistent data before any GL call. The constructor and destructor issue GL calls, so a
 * context must be current for both. A small mesh also keeps a CPU copy of its data and is flagged
 * batchable.
 */
#include "resources/StaticMesh.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>

namespace engine {

ZV_DEFINE_CLASS(StaticMesh, Mesh, "StaticMesh")

static_assert(sizeof(StaticMeshVertex) == 32, "static mesh vertices are 32 bytes");
// These offsets must match the pointers set in bind: position 3 floats at 0, normal at 12, texture
// coordinates at 24, with a 32-byte stride.
static_assert(offsetof(StaticMeshVertex, normal) == 12, "normal at byte 12");
static_assert(offsetof(StaticMeshVertex, texCoords) == 24, "texture coordinates at byte 24");

namespace {

constexpr GLsizei kStride = sizeof(StaticMeshVertex);

const void* byteOffset(size_t offset) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

bool isConsistent(const StaticMeshData& data) {
    if (data.vertices.size() > StaticMeshData::kMaxVertices || data.indices.size() % 3 != 0 ||
        data.indices.size() / 3 > Mesh::kMaxDrawPrimitives)
        return false;
    // Each index must name an existing vertex, so glDrawElements never reads past the vertex
    // buffer. For example, 4 vertices allow indices 0 to 3.
    for (uint16_t index : data.indices)
        if (index >= data.vertices.size()) return false;
    return true;
}

} // namespace

std::shared_ptr<StaticMesh> StaticMesh::create(const URI& uri, const StaticMeshData& data) {
    if (!isConsistent(data)) return nullptr;
    return std::shared_ptr<StaticMesh>(new StaticMesh(uri, data));
}

StaticMesh::StaticMesh(const URI& uri, const StaticMeshData& data)
    : m_uri(uri), m_triangleCount(static_cast<uint32_t>(data.indices.size() / 3)) {
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(StaticMeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // A buffer name of 0 means no buffer was made, so such a mesh is neither batched nor drawn by
    // render.
    if (data.vertices.size() <= kBatchableVertices && m_triangleCount > 0 && m_vertexBuffer != 0 &&
        m_indexBuffer != 0) {
        m_small = data;
        m_batchable = true;
    }
}

StaticMesh::~StaticMesh() {
    if (m_vertexBuffer != 0) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer != 0) glDeleteBuffers(1, &m_indexBuffer);
}

void StaticMesh::bind() {
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, byteOffset(offsetof(StaticMeshVertex, position)));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, kStride, byteOffset(offsetof(StaticMeshVertex, normal)));
    // The colour array is off, so the current GL colour tints the whole mesh.
    glDisableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // With a buffer bound, these pointers are byte offsets into it rather than client addresses.
    glTexCoordPointer(2, GL_FLOAT, kStride, byteOffset(offsetof(StaticMeshVertex, texCoords)));
}

void StaticMesh::render() {
    if (m_triangleCount == 0 || m_vertexBuffer == 0 || m_indexBuffer == 0) return;
    // The count is triangles times 3. GL_UNSIGNED_SHORT matches the uint16_t index type that was
    // uploaded.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_triangleCount * 3), GL_UNSIGNED_SHORT,
                   byteOffset(0));
}

} // namespace engine
