/*
 * Caches textures in a map from URI to an entry (the texture plus an optional sprite sheet).
 * getTexture and precache go through load, which returns the cached entry or calls loadTexture and
 * caches only a success. createTexture adds an entry from a given image. destroyTexture and
 * destroyDead only drop the cache's own reference, so instances keep their texture alive through
 * shared ownership.
 */
#include "resources/Textures.h"

#include <algorithm>

#include "engine/DebugLog.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/Files.h"
#include "resources/Image.h"

namespace engine {

Textures& Textures::get() {
    // Built on the first call and destroyed at exit, in reverse order of construction relative to
    // the other function-local statics.
    static Textures cache;
    return cache;
}

Textures::Textures() {
    // The debug log's sink is a function-local static as well. Touching it
    // now makes it outlive this cache, whose textures log when they are
    // destroyed at exit.
    dbg::setSink(dbg::setSink(dbg::Sink()));
}

Textures::~Textures() = default;

std::unique_ptr<TextureInstance> Textures::getTexture(const URI& uri,
                                                      const Texture::Options& options) {
    const Entry* entry = load(uri, options);
    if (!entry) return nullptr;
    if (entry->animations)
        return std::make_unique<AnimatedTextureInstance>(entry->texture, entry->animations);
    return std::make_unique<TextureInstance>(entry->texture);
}

void Textures::precache(const URI& uri, const Texture::Options& options) {
    load(uri, options);
}

std::unique_ptr<TextureInstance> Textures::createTexture(const URI& uri, const Image& image,
                                                         const Texture::Options& options) {
    if (isCached(uri)) {
        dbg::print("textures: trying to manually create texture with existing uri, ignoring!");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(uri, options);
    if (!texture->upload(image)) return nullptr;
    // The URI was checked absent above, so emplace inserts. The empty sheet makes getTexture hand
    // out plain instances for it.
    m_entries.emplace(uri, Entry{texture, nullptr});
    return std::make_unique<TextureInstance>(std::move(texture));
}

void Textures::destroyTexture(const URI& uri) {
    m_entries.erase(uri);
}

void Textures::destroyDead() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const TexturePtr& texture = it->second.texture;
        // A count of 1 means the entry is the only holder. A texture shown by two live instances
        // has a count of 3 and stays. An entry with an empty texture is removed as well.
        if (!texture || texture.use_count() == 1)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

const Textures::Entry* Textures::load(const URI& uri, const Texture::Options& options) {
    const auto found = m_entries.find(uri);
    // A cached entry is returned whatever `options` asks for, so the first load's options stick.
    if (found != m_entries.end()) return &found->second;
    Entry entry{loadTexture(uri, options), nullptr};
    if (!entry.texture) {
        // A URI with neither scheme nor path fails without a log line.
        if (!uri.m_scheme.empty() || !uri.m_path.empty())
            dbg::print("failed to load texture: %s", uri.getURI().c_str());
        return nullptr;
    }
    // Path "sprites/hero" looks for "sprites/hero.animation". When no sheet loads, animations
    // stays empty and nothing is logged.
    const URI sheet(uri.m_scheme, uri.m_path + ".animation");
    if (SpriteSheet::load(entry.animations, sheet))
        dbg::print("loaded texture animation: %s", sheet.getURI().c_str());
    dbg::print("loaded texture: %s", uri.getURI().c_str());
    // std::map nodes do not move, so the pointer stays valid until this entry is erased.
    return &m_entries.emplace(uri, std::move(entry)).first->second;
}

// The first of "<path>.png" and "<path>.jpg" that exists is decoded and
// uploaded; when that fails the other one is not tried.
TexturePtr Textures::loadTexture(const URI& uri, const Texture::Options& options) {
    if (uri.getURI() == "builtin://white") {
        Image image;
        image.resize(Vector2<int>(2, 2), 32);
        // 2 x 2 pixels at 4 bytes each: 16 bytes.
        if (uint8_t* pixels = image.getData()) std::fill(pixels, pixels + 2 * 2 * 4, uint8_t{0xFF});
        // Always RGBA, whatever options the caller passed.
        auto texture = std::make_shared<Texture>(uri, Texture::Options(Texture::Format_RGBA));
        return texture->upload(image) ? texture : nullptr;
    }
    for (const char* extension : {".png", ".jpg"}) {
        const URI candidate(uri.m_scheme, uri.m_path + extension);
        const FilePtr file = Files::get().findFile(candidate);
        if (!file) continue;
        Bytes bytes;
        // If nothing is read, the bytes stay empty and the load fails below.
        file->getData(bytes, Image::kMaxFileBytes);
        auto texture = std::make_shared<Texture>(uri, options);
        // The file type comes from the candidate's extension, while the texture keeps the
        // extension-less URI that the cache is keyed by.
        return !bytes.empty() && texture->uploadFile(bytes, imageFileType(candidate)) ? texture
                                                                                      : nullptr;
    }
    return nullptr;
}

} // namespace engine
