#pragma once
// Vertex data in GL buffer objects that the renderer draws for an actor.
//
// Meshes are shared: the cache (Meshes) and every actor that shows a mesh
// hold a shared pointer (actors as their ActorMesh view), so giving a mesh
// back to the cache never frees it under an actor. All GL work needs the
// rendering context to be current.
//
// Anchored, so that weak references (a script's) read null once the mesh is
// deleted; shared_from_this gives a new share to whoever holds only such a
// reference (a script handing a mesh to an actor).

#include <cstdint>
#include <memory>

#include "engine/ActorMesh.h"
#include "engine/ClassInfo.h"
#include "engine/WeakRef.h"

namespace engine {

class Mesh : public ActorMesh, public Anchored, public std::enable_shared_from_this<Mesh> {
    ZV_DECLARE_CLASS()
public:
    // Most primitives (triangles, or line segments) one draw of a mesh asks
    // for. Each may cover the whole frame (an actor's scale stretches it),
    // and a software driver keeps work for every tile a primitive covers, so
    // what one draw may ask is bounded: a file's mesh with more triangles is
    // refused, a dynamic mesh draws no more. A game's mesh has a few hundred
    // triangles; the largest particle system (65,536 quads) asks exactly this.
    static constexpr uint32_t kMaxDrawPrimitives = 1u << 17;

    Mesh() = default;
    // Weak references read null from the start of destruction.
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Binds the mesh's buffers and sets up the fixed-function client arrays
    // for drawing it.
    virtual void bind() = 0;
    // Issues the draw call; expects this mesh to be the one bound last.
    virtual void render() = 0;
    // Whether render draws with a per-vertex colour array (GL leaves the
    // current colour undefined after such a draw).
    virtual bool hasVertexColours() const { return false; }
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
