#pragma once
// Vertex data in GL buffer objects that the renderer draws for an actor.
//
// Meshes are shared: the cache (Meshes) and every actor that shows a mesh
// hold a shared pointer (actors as their ActorMesh view), so giving a mesh
// back to the cache never frees it under an actor. All GL work needs the
// rendering context to be current.

#include <memory>

#include "engine/ActorMesh.h"
#include "engine/ClassInfo.h"

namespace engine {

class Mesh : public ActorMesh {
    ZV_DECLARE_CLASS()
public:
    Mesh() = default;
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Binds the mesh's buffers and sets up the fixed-function client arrays
    // for drawing it.
    virtual void bind() = 0;
    // Issues the draw call; expects this mesh to be the one bound last.
    virtual void render() = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
