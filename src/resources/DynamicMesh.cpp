/*
 * add packs each vertex's fields into a byte vector in the order location, normal, colour, texture
 * coordinates. flush copies those bytes into the start of the GL buffer made by makeBuffer. bind
 * points the fixed-function client arrays into that buffer, and render draws the flushed count.
 * reset is the one place that sizes and recreates the buffer, and the constructor goes through it.
 */
#include "resources/DynamicMesh.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "engine/DebugLog.h"

namespace engine {

ZV_DEFINE_CLASS(DynamicMesh, Mesh, "DynamicMesh")

namespace {

// While a buffer is bound to GL_ARRAY_BUFFER, the pointer argument of the gl*Pointer calls is read
// as a byte offset into that buffer, so the integer offset travels as a pointer.
const void* byteOffset(uint32_t offset) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

bool isLineType(DynamicMesh::PrimitiveType type) {
    return type == DynamicMesh::LineStrip || type == DynamicMesh::LineLoop ||
           type == DynamicMesh::LineList;
}

// The first of `count` vertices that make at most kMaxDrawPrimitives
// primitives of `type`.
uint32_t drawnVertices(DynamicMesh::PrimitiveType type, uint32_t count) {
    constexpr uint32_t most = Mesh::kMaxDrawPrimitives;
    uint32_t cap = most + 2; // strips and fans: one more per vertex after two
    if (type == DynamicMesh::TriangleList) cap = 3 * most;
    if (type == DynamicMesh::LineList) cap = 2 * most;
    if (type == DynamicMesh::LineStrip) cap = most + 1;
    if (type == DynamicMesh::LineLoop) cap = most;
    // With kMaxDrawPrimitives at M, a LineStrip of M + 5 vertices draws M + 1 of them (M
    // segments), a LineLoop draws M (its closing edge makes M lines), and a TriangleList draws up
    // to 3M.
    return count < cap ? count : cap;
}

// GL mode of a primitive type; false for a value outside the enumeration.
bool glModeOf(DynamicMesh::PrimitiveType type, GLenum& mode) {
    // There is no default case, so any value outside the enumeration falls through to false;
    // createDynamicMesh can pass in any int.
    switch (type) {
    case DynamicMesh::LineStrip:
        mode = GL_LINE_STRIP;
        return true;
    case DynamicMesh::LineLoop:
        mode = GL_LINE_LOOP;
        return true;
    case DynamicMesh::LineList:
        mode = GL_LINES;
        return true;
    case DynamicMesh::TriangleStrip:
        mode = GL_TRIANGLE_STRIP;
        return true;
    case DynamicMesh::TriangleFan:
        mode = GL_TRIANGLE_FAN;
        return true;
    case DynamicMesh::TriangleList:
        mode = GL_TRIANGLES;
        return true;
    }
    return false;
}

} // namespace

// m_vertexBuffer starts at 0, so reset's deleteBuffer frees nothing here before the first buffer
// is made.
DynamicMesh::DynamicMesh(const DynamicMeshVertex::VertexType& vertexType,
                         PrimitiveType primitiveType, uint32_t maxVertices)
    : m_vertexType(vertexType), m_primitiveType(primitiveType) {
    reset(vertexType, primitiveType, maxVertices);
}

DynamicMesh::~DynamicMesh() {
    deleteBuffer();
}

void DynamicMesh::reset(const DynamicMeshVertex::VertexType& vertexType,
                        PrimitiveType primitiveType, uint32_t maxVertices) {
    // The clamp comes before the buffer size is computed, so the glBufferData size is at most
    // kVertexLimit times the stride.
    if (maxVertices > kVertexLimit) {
        dbg::print("DynamicMesh: maximum vertex count %u is above the limit %u; using the limit",
                   maxVertices, kVertexLimit);
        maxVertices = kVertexLimit;
    }
    m_vertexType = vertexType;
    m_primitiveType = primitiveType;
    m_maxVertices = maxVertices;
    m_vertexCount = 0;
    line_width = 1.0f;
    // The new buffer's contents are undefined, and m_vertexCount is 0, so render draws nothing
    // until the next flush.
    deleteBuffer();
    makeBuffer();
    m_pending.clear();
}

void DynamicMesh::add(const DynamicMeshVertex& vertex) {
    const size_t stride = m_vertexType.getStride();
    // m_pending counts bytes, so the maximum is turned into bytes. Once it is full, every later
    // add returns here, and with a maximum of 0 every add is dropped.
    if (m_pending.size() + stride > static_cast<size_t>(m_maxVertices) * stride)
        return; // flush would cut it anyway
    // Twelve floats hold the widest layout: 3 location, 3 normal, 4 colour and 2 texture
    // coordinates. bind reads fields through the layout's offsets, so those offsets and this order
    // must agree.
    float packed[12];
    size_t n = 0;
    packed[n++] = vertex.location.x;
    packed[n++] = vertex.location.y;
    packed[n++] = vertex.location.z;
    if (m_vertexType.hasNormal()) {
        packed[n++] = vertex.normal.x;
        packed[n++] = vertex.normal.y;
        packed[n++] = vertex.normal.z;
    }
    if (m_vertexType.hasColor()) {
        packed[n++] = vertex.color.r;
        packed[n++] = vertex.color.g;
        packed[n++] = vertex.color.b;
        packed[n++] = vertex.color.a;
    }
    if (m_vertexType.hasTexCoords()) {
        packed[n++] = vertex.tex_coords.x;
        packed[n++] = vertex.tex_coords.y;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(packed);
    // The pending counts divide the byte total by getStride(), so the stride must equal n floats
    // for each vertex to count as one.
    m_pending.insert(m_pending.end(), bytes, bytes + n * sizeof(float));
}

void DynamicMesh::flush() {
    const size_t stride = m_vertexType.getStride();
    // The upload is capped at the buffer's size, so glBufferSubData never writes past the
    // allocation.
    const size_t n = std::min(m_pending.size(), static_cast<size_t>(m_maxVertices) * stride);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (n > 0 && m_vertexBuffer != 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n), m_pending.data());
    // Example: a location-plus-colour layout has a 28-byte stride, and 280 pending bytes give 10
    // vertices. The count is set even when the upload was skipped for lack of a buffer.
    m_vertexCount = static_cast<uint32_t>(n / stride);
    m_pending.clear();
}

void DynamicMesh::clear() {
    m_pending.clear();
}

uint32_t DynamicMesh::getPendingVertexCount() const {
    return static_cast<uint32_t>(m_pending.size() / m_vertexType.getStride());
}

void DynamicMesh::bind() {
    const GLsizei stride = static_cast<GLsizei>(m_vertexType.getStride());
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (isLineType(m_primitiveType)) glLineWidth(line_width);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, byteOffset(0));
    if (m_vertexType.hasNormal()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, byteOffset(m_vertexType.getNormalOffset()));
    } else {
        // Client array state is global GL state, so an array left enabled by another mesh would
        // otherwise be read from this buffer at the wrong offsets.
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (m_vertexType.hasColor()) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, byteOffset(m_vertexType.getColorOffset()));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
    // Texture-coordinate array state belongs to the client texture unit, so unit 0 is selected
    // first and stays selected after bind.
    glClientActiveTexture(GL_TEXTURE0);
    if (m_vertexType.hasTexCoords()) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, byteOffset(m_vertexType.getTexCoordOffset()));
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void DynamicMesh::render() {
    GLenum mode = 0;
    if (m_vertexCount == 0 || m_vertexBuffer == 0 || !glModeOf(m_primitiveType, mode)) return;
    glDrawArrays(mode, 0, static_cast<GLsizei>(drawnVertices(m_primitiveType, m_vertexCount)));
}

void DynamicMesh::makeBuffer() {
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    const size_t bytes = static_cast<size_t>(m_maxVertices) * m_vertexType.getStride();
    // A null data pointer allocates the storage without filling it, and a maximum of 0 gives a
    // zero-sized store.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
}

void DynamicMesh::deleteBuffer() {
    if (m_vertexBuffer != 0) glDeleteBuffers(1, &m_vertexBuffer);
    // Resetting the name to 0 makes a later call, as from the destructor after reset, delete
    // nothing twice.
    m_vertexBuffer = 0;
}

} // namespace engine
