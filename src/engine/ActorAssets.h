#pragma once
// How actors get what they draw. The resources layer installs the real
// source (texture and mesh caches); without one, names resolve to nothing,
// which is what the engine's own tests run with.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ActorMesh.h"
#include "engine/ActorTexture.h"
#include "engine/DynamicActorMesh.h"
#include "engine/DynamicMeshVertex.h"
#include "engine/URI.h"
#include "engine/math/Vector2.h"

namespace engine {

class TextFormat;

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
    // Renders `text` in `format` into an image and uploads it as a new
    // texture registered under `uri` (RGBA, no mipmaps); returns an instance
    // of it. `size` becomes the image's width and height in pixels whenever
    // the text renders, also when the source already holds `uri` (the entry
    // is left alone and null is returned); (0, 0) and null when the text
    // cannot be rendered (no font, nothing to measure).
    virtual std::unique_ptr<ActorTexture> createTextTexture(const URI& uri, const std::string& text,
                                                            const TextFormat& format,
                                                            Vector2<float>& size) = 0;
    // Removes the texture registered under `uri`, if any; instances already
    // handed out keep showing it.
    virtual void destroyTexture(const URI& uri) = 0;
};

// The installed source (null: none).
ActorAssets* actorAssets();
// Installs `assets` (null removes it) and returns the previous source.
ActorAssets* setActorAssets(ActorAssets* assets);

} // namespace engine
