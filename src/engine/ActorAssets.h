#pragma once
// How actors get what they draw. The resources layer installs the real
// source (texture and mesh caches); without one, names resolve to nothing,
// which is what the engine's own tests run with.

#include <cstdint>
#include <memory>

#include "engine/ActorMesh.h"
#include "engine/ActorTexture.h"
#include "engine/DynamicActorMesh.h"
#include "engine/DynamicMeshVertex.h"
#include "engine/URI.h"

namespace engine {

// How a texture is uploaded: pixel format (Format_Auto picks it from the
// image) and mipmaps.
struct TextureOptions {
    enum Format { Format_Auto = 5 };
    int format = Format_Auto;
    bool mipmaps = false;
};

class ActorAssets {
public:
    virtual ~ActorAssets() = default;
    // A new instance of the texture named `uri`, or null when it cannot be had.
    virtual std::unique_ptr<ActorTexture> loadTexture(const URI& uri,
                                                      const TextureOptions& options) = 0;
    // The mesh named `uri`, or null.
    virtual std::shared_ptr<ActorMesh> loadMesh(const URI& uri) = 0;
    // An actor lets go of a dynamic mesh it showed: the cache drops its hold.
    virtual void releaseDynamicMesh(const ActorMesh* mesh) = 0;
    // A new dynamic mesh of `vertexType` with room for `maxVertices`
    // vertices, assembled as `primitiveType` (a DynamicActorMesh::PrimitiveType
    // value), or null when none can be made. The result is an ActorMesh too
    // (asActorMesh); the source keeps a hold on it until it is handed back
    // through releaseDynamicMesh.
    virtual std::shared_ptr<DynamicActorMesh>
    createDynamicMesh(const DynamicMeshVertex::VertexType& vertexType, int primitiveType,
                      uint32_t maxVertices) = 0;
};

// The installed source (null: none).
ActorAssets* actorAssets();
// Installs `assets` (null removes it) and returns the previous source.
ActorAssets* setActorAssets(ActorAssets* assets);

} // namespace engine
