/*
 * Keeps one map from texture URI to decoded image. getImage loads on demand, and destroyImage
 * drops the entry, deleting its image through the owning pointer.
 */
#include "game/ImageManager.h"

#include "engine/DebugLog.h"

namespace zv {

ImageManager& ImageManager::get() {
    static ImageManager instance;
    return instance;
}

void ImageManager::loadImage(const engine::URI& uri) {
    // An existing entry is never reloaded, so a repeated call costs only one lookup.
    if (m_images.count(uri)) return;
    auto image = std::make_unique<engine::Image>(engine::URI(uri.m_scheme, uri.m_path + ".png"));
    // A failed decode is not stored, so the next call reads the file again.
    if (!image->getData()) return;
    m_images.emplace(uri, std::move(image));
    dbg::print("loaded image: %s", uri.getURI().c_str());
}

const engine::Image* ImageManager::getImage(const engine::URI& uri) {
    loadImage(uri);
    const auto found = m_images.find(uri);
    return found == m_images.end() ? nullptr : found->second.get();
}

void ImageManager::destroyImage(const engine::URI& uri) {
    const auto found = m_images.find(uri);
    if (found == m_images.end()) return;
    m_images.erase(found);
    dbg::print("unloaded image: %s", uri.getURI().c_str());
}

} // namespace zv
