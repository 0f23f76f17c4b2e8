#pragma once
// An input event at a normalised screen position: each axis from -0.5 to
// 0.5, centre 0, y upwards.

#include <optional>

#include "engine/input/InputEvent.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine::input {

class NormalizedScreenLocationEvent : public InputEvent {
    ZV_DECLARE_CLASS()
public:
    // Forgets the scene and window locations computed this frame; the
    // engine calls it for every queued event at the start of each frame.
    void clearCache();

    Vector2<float> location;

protected:
    std::optional<Vector3<float>> m_cachedWindowLocation;
    std::optional<Vector3<float>> m_cachedSceneLocation;
};

} // namespace engine::input
