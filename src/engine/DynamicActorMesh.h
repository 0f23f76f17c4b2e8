#pragma once
// The fill side of a dynamic mesh, as the engine sees it: the vertices of
// the next drawn set are added one by one, and flush() makes them the set
// the mesh draws. The resources layer's DynamicMesh implements it and the
// installed asset source makes them (ActorAssets::createDynamicMesh).
//
// An interface beside ActorMesh, not below it: the resources layer's
// DynamicMesh is an ActorMesh already (through its Mesh base), so one object
// is shown by an actor as an ActorMesh and filled through this view. The two
// helpers below go from one view to the other.

#include <cstdint>
#include <memory>

#include "engine/ActorMesh.h"
#include "engine/DynamicMeshVertex.h"

namespace engine {

class DynamicActorMesh {
public:
    // How the drawn vertices are assembled. Values come from scripts as
    // plain integers: a value outside 0..5 is kept and draws nothing.
    enum PrimitiveType : int32_t {
        LineStrip = 0,     // GL_LINE_STRIP
        LineLoop = 1,      // GL_LINE_LOOP
        LineList = 2,      // GL_LINES
        TriangleStrip = 3, // GL_TRIANGLE_STRIP
        TriangleFan = 4,   // GL_TRIANGLE_FAN
        TriangleList = 5,  // GL_TRIANGLES
    };

    virtual ~DynamicActorMesh() = default;

    // Sets the layout, primitive type and maximum vertex count anew and
    // empties both the pending vertices and the drawn set.
    virtual void reset(const DynamicMeshVertex::VertexType& vertexType, PrimitiveType primitiveType,
                       uint32_t maxVertices) = 0;
    // Appends one vertex to the pending ones; vertices beyond the maximum
    // are dropped.
    virtual void add(const DynamicMeshVertex& vertex) = 0;
    // Makes the pending vertices (at most the maximum) the drawn set and
    // empties the pending ones.
    virtual void flush() = 0;
};

// The fill view of `mesh`: null for null and for a mesh that cannot be filled
// (a static mesh, any mesh that does not implement DynamicActorMesh).
inline DynamicActorMesh* asDynamicActorMesh(ActorMesh* mesh) {
    return dynamic_cast<DynamicActorMesh*>(mesh);
}

// The actor's view of `mesh`, sharing its ownership; null for null and for
// an implementation that is not an ActorMesh.
inline std::shared_ptr<ActorMesh> asActorMesh(const std::shared_ptr<DynamicActorMesh>& mesh) {
    return std::dynamic_pointer_cast<ActorMesh>(mesh);
}

} // namespace engine
