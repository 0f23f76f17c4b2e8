#pragma once
// Textures: the process-wide texture cache. Finds textures by URI (without
// file extension), loading "<path>.png" or else "<path>.jpg" through the file
// layer, and the optional sprite sheet "<path>.animation" beside it; keeps
// each texture until its entry is removed. Hands out instances that the
// caller owns. "builtin://white" is a 2 x 2 white RGBA texture. Every call
// needs the rendering context to be current.

#include <map>
#include <memory>

#include "engine/URI.h"
#include "resources/SpriteSheet.h"
#include "resources/Texture.h"
#include "resources/TextureInstance.h"

namespace engine {

class Image;

class Textures {
public:
    static Textures& get();

    // A new instance sharing the cached texture, loading it first when it is
    // not cached: an AnimatedTextureInstance when the texture has a sprite
    // sheet, else a TextureInstance (clamped to edge, linear). Null when the
    // texture cannot be loaded; nothing is cached then, so a later request
    // tries again. `options` matter only when the texture is first loaded.
    std::unique_ptr<TextureInstance>
    getTexture(const URI& uri, const Texture::Options& options = Texture::Options());
    // Loads the texture into the cache without making an instance; nothing
    // happens when it is cached already.
    void precache(const URI& uri, const Texture::Options& options = Texture::Options());
    // Uploads `image` as a new texture cached under `uri` (with no sprite
    // sheet) and returns an instance of it. Null when the URI is cached
    // already (the entry is left as it is) or the upload fails.
    std::unique_ptr<TextureInstance>
    createTexture(const URI& uri, const Image& image,
                  const Texture::Options& options = Texture::Options());
    // Removes the entry; instances already handed out keep the texture alive.
    void destroyTexture(const URI& uri);
    // Removes every entry whose texture nothing but the cache holds.
    void destroyDead();

    // True when an entry for `uri` exists.
    bool isCached(const URI& uri) const { return m_entries.count(uri) != 0; }

private:
    struct Entry {
        TexturePtr texture;
        std::shared_ptr<const SpriteSheet> animations; // empty without a sprite sheet
    };

    Textures();
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // The entry for `uri`, loading it when needed; null on failure.
    const Entry* load(const URI& uri, const Texture::Options& options);
    TexturePtr loadTexture(const URI& uri, const Texture::Options& options);

    std::map<URI, Entry> m_entries;
};

} // namespace engine
