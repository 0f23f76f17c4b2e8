/*
 * Converts the event's normalised location into world coordinates through a game's scene or window
 * camera, caching each result together with the camera it came from until clearCache.
 */
#include "engine/input/NormalizedScreenLocationEvent.h"

#include "engine/Game.h"
#include "engine/camera/Camera.h"

namespace engine::input {

ZV_DEFINE_CLASS(NormalizedScreenLocationEvent, InputEvent, "NormalizedScreenLocationEvent")

Vector3<float> NormalizedScreenLocationEvent::getSceneLocation(const Game* game) {
    return convert(game ? game->getSceneCamera() : nullptr, m_cachedSceneLocation);
}

Vector3<float> NormalizedScreenLocationEvent::getWindowLocation(const Game* game) {
    return convert(game ? game->getWindowCamera() : nullptr, m_cachedWindowLocation);
}

void NormalizedScreenLocationEvent::clearCache() {
    m_cachedWindowLocation = CachedLocation();
    m_cachedSceneLocation = CachedLocation();
}

Vector3<float> NormalizedScreenLocationEvent::convert(Camera* camera, CachedLocation& cache) {
    if (!camera) return Vector3<float>(location.x, location.y, 0.0f);
    // Recomputes when nothing is cached yet or when the remembered camera is not the one passed
    // in, then stores both the camera and the result.
    if (!cache.value || cache.camera.get() != camera) {
        cache.camera.reset(camera);
        cache.value = camera->screenToWorld(location);
    }
    return *cache.value;
}

} // namespace engine::input
