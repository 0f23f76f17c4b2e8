#pragma once
// An input event at a normalised screen position: each axis from -0.5 to
// 0.5, centre 0, y upwards; convertible into a game's scene or window world
// through the game's cameras.

#include <optional>

#include "engine/WeakRef.h"
#include "engine/input/InputEvent.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class Game;
} // namespace engine

namespace engine::input {

class NormalizedScreenLocationEvent : public InputEvent {
    ZV_DECLARE_CLASS()
public:
    // `location` in the world of the game's scene camera. Without a game or
    // without a scene camera: (x, y, 0), nothing cached. Otherwise the
    // camera's screenToWorld, computed once per frame and camera: later calls
    // through the same camera return the cached value (even if the camera
    // moved since); a call through another camera computes anew.
    Vector3<float> getSceneLocation(const Game* game);
    // The same through the game's window camera, with its own cache.
    Vector3<float> getWindowLocation(const Game* game);
    // Forgets the scene and window locations computed this frame; the
    // engine calls it for every queued event at the start of each frame.
    void clearCache();

    Vector2<float> location;

protected:
    // A conversion remembered with the camera it was made through.
    struct CachedLocation {
        WeakRef<Camera> camera;
        std::optional<Vector3<float>> value;
    };
    Vector3<float> convert(Camera* camera, CachedLocation& cache);

    CachedLocation m_cachedWindowLocation;
    CachedLocation m_cachedSceneLocation;
};

} // namespace engine::input
