#pragma once
// The process-wide mesh cache. Static meshes are loaded on first request and
// cached by their extension-less URI; dynamic meshes are made on request and
// kept until given back.
//
// Ownership is shared: the cache holds one reference to each mesh and hands
// out more. destroyMesh and destroyAll only drop the cache's references, so
// a mesh stays valid for every holder (an actor showing it, a script) until
// the last one lets go; a static mesh dropped from the cache is loaded anew
// on the next request. Main thread only, with the GL context current for
// loads and dynamic meshes.

#include <cstdint>
#include <map>
#include <memory>

#include "engine/URI.h"
#include "resources/DynamicMesh.h"
#include "resources/StaticMesh.h"

namespace engine {

class Meshes {
public:
    // The one cache, made on first use; at exit it drops every hold it has.
    static Meshes& get();

    ~Meshes();
    Meshes(const Meshes&) = delete;
    Meshes& operator=(const Meshes&) = delete;

    // The cached static mesh named `uri`, loading it when it is not cached:
    // "builtin://sprite" is the unit quad (corners at +-0.5, texture
    // coordinates 0..1, normal +z, two counter-clockwise triangles);
    // any other URI reads the file URI(scheme, path + ".obj") through the
    // file layer. Logs "loaded mesh: <uri>" when loaded; on failure logs
    // "failed to load mesh: <uri>" (nothing for a URI with empty scheme and
    // path) and returns null without caching anything, so the next request
    // tries again.
    std::shared_ptr<StaticMesh> getMesh(const URI& uri);

    // A new dynamic mesh (see DynamicMesh), held by the cache until given
    // back through destroyMesh or destroyAll.
    std::shared_ptr<DynamicMesh> getDynamicMesh(const DynamicMeshVertex::VertexType& vertexType,
                                                DynamicMesh::PrimitiveType primitiveType,
                                                uint32_t maxVertices);

    // Drops the cache's reference to `mesh` when the cache holds it (a static
    // mesh leaves the URI map, a dynamic mesh the set). The pointer is only
    // compared by address, never used, so null, a mesh the cache did not
    // make and a pointer to a mesh already freed are all ignored safely.
    // Takes the actor's view of a mesh, so an actor's pointer is passed on
    // as it is.
    void destroyMesh(const ActorMesh* mesh);
    // Drops the cache's references to every static and dynamic mesh.
    void destroyAll();

    // How many meshes the cache holds.
    size_t getStaticMeshCount() const { return m_staticMeshes.size(); }
    size_t getDynamicMeshCount() const { return m_dynamicMeshes.size(); }

private:
    Meshes() = default;
    std::shared_ptr<StaticMesh> load(const URI& uri);

    std::map<URI, std::shared_ptr<StaticMesh>> m_staticMeshes;
    // Keyed (and ordered) by address.
    std::map<const ActorMesh*, std::shared_ptr<DynamicMesh>> m_dynamicMeshes;
};

} // namespace engine
