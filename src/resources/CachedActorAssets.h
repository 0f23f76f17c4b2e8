#pragma once
// The source actors get their textures and meshes from: the process-wide
// texture and mesh caches. The host installs it once the GL context exists
// (`engine::setActorAssets(&CachedActorAssets::get())`).

#include "engine/ActorAssets.h"

namespace engine {

class CachedActorAssets : public ActorAssets {
public:
    static CachedActorAssets& get();

    // Textures::getTexture with the options converted (an unknown format
    // number is passed on; the cache refuses it with its log line).
    std::unique_ptr<ActorTexture> loadTexture(const URI& uri,
                                              const TextureOptions& options) override;
    // Meshes::getMesh.
    std::shared_ptr<ActorMesh> loadMesh(const URI& uri) override;
    // Meshes::destroyMesh: the cache drops its hold on the dynamic mesh.
    void releaseDynamicMesh(const ActorMesh* mesh) override;
};

} // namespace engine
