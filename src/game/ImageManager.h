#pragma once
// The process-wide cache of decoded images that pixel-exact collision reads:
// CPU copies of sprite pictures, keyed by the texture's URI (without
// extension). Independent of the texture cache: dropping an image here does
// not touch a GL texture, and releasing a texture keeps the image. Scripts
// may fill it ahead of time and empty it. Main thread only; nothing throws.

#include <map>
#include <memory>

#include "engine/URI.h"
#include "resources/Image.h"

namespace zv {

class ImageManager {
public:
    // The one cache, made on first use; its images are deleted at exit.
    static ImageManager& get();

    ImageManager() = default;
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // When `uri` is not cached: decodes URI(scheme, path + ".png") through
    // the file layer and, when that gives pixels, caches the image under
    // `uri` and logs "loaded image: <uri>". A file that is missing or does
    // not decode leaves no entry and logs nothing (it is tried again on the
    // next call).
    void loadImage(const engine::URI& uri);
    // loadImage, then the cached image or null. The pointer stays valid until
    // destroyImage of that URI.
    const engine::Image* getImage(const engine::URI& uri);
    // Deletes the cached image and logs "unloaded image: <uri>"; nothing
    // when `uri` is not cached.
    void destroyImage(const engine::URI& uri);

    size_t size() const { return m_images.size(); }

private:
    std::map<engine::URI, std::unique_ptr<engine::Image>> m_images;
};

} // namespace zv
