#pragma once
// One vertex handed to a dynamic mesh, and the packed layouts a dynamic mesh
// can store vertices in. A plain value: the engine fills dynamic meshes
// through DynamicActorMesh, the resources layer packs and uploads them.

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct DynamicMeshVertex {
    // Which parts of a vertex a dynamic mesh stores, and where they sit in
    // one packed vertex: position (3 floats, always at byte 0), then the
    // normal (3 floats), the colour (4 floats, r g b a) and the texture
    // coordinates (2 floats), each only when present. The stride and offsets
    // follow from the three flags alone, so a layout is always consistent.
    class VertexType {
    public:
        VertexType(bool hasNormal, bool hasColor, bool hasTexCoords)
            : m_hasNormal(hasNormal), m_hasColor(hasColor), m_hasTexCoords(hasTexCoords) {
            uint32_t offset = kPositionBytes;
            if (hasNormal) {
                m_normalOffset = offset;
                offset += kNormalBytes;
            }
            if (hasColor) {
                m_colorOffset = offset;
                offset += kColorBytes;
            }
            if (hasTexCoords) {
                m_texCoordOffset = offset;
                offset += kTexCoordBytes;
            }
            m_stride = offset;
        }

        bool hasNormal() const { return m_hasNormal; }
        bool hasColor() const { return m_hasColor; }
        bool hasTexCoords() const { return m_hasTexCoords; }
        // Bytes per packed vertex, 12 to 48.
        uint32_t getStride() const { return m_stride; }
        // Byte offsets of the parts present; 0 for an absent part.
        uint32_t getNormalOffset() const { return m_normalOffset; }
        uint32_t getColorOffset() const { return m_colorOffset; }
        uint32_t getTexCoordOffset() const { return m_texCoordOffset; }

        bool operator==(const VertexType& o) const {
            return m_hasNormal == o.m_hasNormal && m_hasColor == o.m_hasColor &&
                   m_hasTexCoords == o.m_hasTexCoords;
        }
        bool operator!=(const VertexType& o) const { return !(*this == o); }

        static constexpr uint32_t kPositionBytes = 12;
        static constexpr uint32_t kNormalBytes = 12;
        static constexpr uint32_t kColorBytes = 16;
        static constexpr uint32_t kTexCoordBytes = 8;

    private:
        bool m_hasNormal;
        bool m_hasColor;
        bool m_hasTexCoords;
        uint32_t m_stride = 0;
        uint32_t m_normalOffset = 0;
        uint32_t m_colorOffset = 0;
        uint32_t m_texCoordOffset = 0;
    };

    DynamicMeshVertex() = default;
    DynamicMeshVertex(const Vector3<float>& location_, const Vector3<float>& normal_,
                      const Color<float>& color_, const Vector2<float>& tex_coords_)
        : location(location_), normal(normal_), color(color_), tex_coords(tex_coords_) {}

    Vector3<float> location;
    Vector3<float> normal;
    Color<float> color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector2<float> tex_coords;
};

} // namespace engine
