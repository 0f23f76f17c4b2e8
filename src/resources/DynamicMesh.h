#pragma once
// A mesh whose owner refills it at run time: vertices are added one by one
// into pending bytes (packed in the mesh's layout) and sent to one GL
// vertex buffer by flush(); the mesh draws the vertices of the last flush
// with glDrawArrays until the next flush or reset.
//
// The buffer holds at most getMaxVertices() vertices; vertices added beyond
// that are dropped. A draw asks for at most kMaxDrawPrimitives primitives:
// the vertices past those are not drawn. Construction, reset and flush call
// GL at once.
//
// An actor shows it as an ActorMesh (through Mesh); the engine fills it
// through its DynamicActorMesh view.

#include <cstdint>
#include <vector>

#include "engine/DynamicActorMesh.h"
#include "engine/DynamicMeshVertex.h"
#include "resources/Mesh.h"

namespace engine {

class DynamicMesh : public Mesh, public DynamicActorMesh {
    ZV_DECLARE_CLASS()
public:
    // PrimitiveType (LineStrip ... TriangleList) comes from DynamicActorMesh.

    // Largest maximum vertex count a mesh accepts (48 MB of buffer at the
    // widest layout); a larger request is lowered to it with a log line.
    static constexpr uint32_t kVertexLimit = 1u << 20;

    // Makes the GL buffer and allocates room for `maxVertices` vertices of
    // `vertexType` (see reset).
    DynamicMesh(const DynamicMeshVertex::VertexType& vertexType, PrimitiveType primitiveType,
                uint32_t maxVertices);
    // Deletes the GL buffer.
    ~DynamicMesh() override;

    // True: an actor that lets go of it hands it back to the cache.
    bool isDynamic() const override { return true; }

    // Stores the layout, primitive type and maximum; deletes the old GL
    // buffer and makes a new one of maximum x stride bytes (GL_DYNAMIC_DRAW);
    // empties the pending vertices and the drawn set; line_width becomes 1.
    void reset(const DynamicMeshVertex::VertexType& vertexType, PrimitiveType primitiveType,
               uint32_t maxVertices) override;
    // Appends one vertex to the pending ones, packed with only the parts the
    // layout has. Vertices beyond the maximum are dropped.
    void add(const DynamicMeshVertex& vertex) override;
    // Sends the pending vertices (at most the maximum) to the GL buffer and
    // makes them the drawn set; the pending vertices are emptied. A flush
    // with nothing pending leaves an empty drawn set.
    void flush() override;
    // Drops the pending vertices; the drawn set stays.
    void clear();

    const DynamicMeshVertex::VertexType& getVertexType() const { return m_vertexType; }
    PrimitiveType getPrimitiveType() const { return m_primitiveType; }
    uint32_t getMaxVertices() const { return m_maxVertices; }
    // Vertices in the drawn set (those of the last flush).
    uint32_t getVertexCount() const { return m_vertexCount; }
    // Vertices added since the last flush, reset or clear (at most the maximum).
    uint32_t getPendingVertexCount() const;
    // GL name of the vertex buffer (0 when no context was current).
    unsigned int getVertexBuffer() const { return m_vertexBuffer; }

    // Binds the buffer; sets glLineWidth(line_width) for the line types;
    // enables the vertex array and enables or disables the normal, colour and
    // (texture unit 0) texture-coordinate arrays to match the layout.
    void bind() override;
    // glDrawArrays of the drawn set; nothing when it is empty, when the
    // primitive type is out of range or when there is no buffer.
    void render() override;
    bool hasVertexColours() const override { return m_vertexType.hasColor(); }

    // Width of drawn lines in pixels, handed to glLineWidth as it is.
    float line_width = 1.0f;

private:
    void makeBuffer();
    void deleteBuffer();

    DynamicMeshVertex::VertexType m_vertexType;
    PrimitiveType m_primitiveType;
    uint32_t m_maxVertices = 0;
    uint32_t m_vertexCount = 0;
    unsigned int m_vertexBuffer = 0;
    std::vector<uint8_t> m_pending;
};

} // namespace engine
