/*
 * Forwards each actor asset request to the process-wide Textures and Meshes caches, converting the
 * option and primitive-type values into the caches' own types; the only state kept here is the
 * TextRenderer used to draw text into images.
 */
#include "resources/CachedActorAssets.h"

#include "resources/Image.h"
#include "resources/Meshes.h"
#include "resources/TextRenderer.h"
#include "resources/Textures.h"

namespace engine {

CachedActorAssets& CachedActorAssets::get() {
    // A function-local static, so it is built on the first call and one instance serves the whole
    // process.
    static CachedActorAssets assets;
    return assets;
}

std::unique_ptr<ActorTexture> CachedActorAssets::loadTexture(const URI& uri,
                                                             const TextureOptions& options) {
    // The format number is cast without any check, and the mipmap flag is copied unchanged.
    const Texture::Options converted(static_cast<Texture::Format>(options.format), options.mipmaps);
    return Textures::get().getTexture(uri, converted);
}

std::shared_ptr<ActorMesh> CachedActorAssets::loadMesh(const URI& uri) {
    return Meshes::get().getMesh(uri);
}

void CachedActorAssets::releaseDynamicMesh(const ActorMesh* mesh) {
    Meshes::get().destroyMesh(mesh);
}

std::shared_ptr<DynamicActorMesh>
CachedActorAssets::createDynamicMesh(const DynamicMeshVertex::VertexType& vertexType,
                                     int primitiveType, uint32_t maxVertices) {
    // The enumeration's underlying type is int32_t: every int is a valid value.
    return Meshes::get().getDynamicMesh(
        vertexType, static_cast<DynamicMesh::PrimitiveType>(primitiveType), maxVertices);
}

std::unique_ptr<ActorTexture> CachedActorAssets::createTextTexture(const URI& uri,
                                                                   const std::string& text,
                                                                   const TextFormat& format,
                                                                   Vector2<float>& size) {
    // The size is zeroed first, so a failed render hands the caller (0, 0) along with a null
    // texture.
    size = Vector2<float>(0.0f, 0.0f);
    Image image;
    if (!m_textRenderer.render(image, text, format)) return nullptr;
    // The reported size is the rendered image's pixel size as floats.
    size = Vector2<float>(image.getSize());
    return Textures::get().createTexture(uri, image, Texture::Options(Texture::Format_RGBA, false));
}

void CachedActorAssets::destroyTexture(const URI& uri) {
    Textures::get().destroyTexture(uri);
}

} // namespace engine
