#pragma once
// The source actors get their textures and meshes from: the process-wide
// texture and mesh caches. The host installs it once the GL context exists
// (`engine::setActorAssets(&CachedActorAssets::get())`).

#include "engine/ActorAssets.h"
#include "resources/TextRenderer.h"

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
    // Meshes::getDynamicMesh; the cache holds the mesh until it is handed
    // back. An unknown primitive type number is kept (the mesh draws nothing).
    std::shared_ptr<DynamicActorMesh>
    createDynamicMesh(const DynamicMeshVertex::VertexType& vertexType, int primitiveType,
                      uint32_t maxVertices) override;
    // The text rendered (with this source's own TextRenderer), then
    // Textures::createTexture with Format_RGBA and no mipmaps.
    std::unique_ptr<ActorTexture> createTextTexture(const URI& uri, const std::string& text,
                                                    const TextFormat& format,
                                                    Vector2<float>& size) override;
    // Textures::destroyTexture.
    void destroyTexture(const URI& uri) override;

private:
    TextRenderer m_textRenderer;
};

} // namespace engine
