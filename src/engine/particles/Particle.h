#pragma once
// One 2-D particle of a particle system: a plain record in the system's local
// space, owned by the system's list while it lives and by the particle pool
// between lives.
//
// Units: seconds for times, local units for positions, local units per
// second (squared) for velocity (acceleration), degrees for rotation and
// degrees per second for its speed. Values are taken as they come: NaN or
// infinite inputs give NaN or infinite particles, never a fault.

#include <deque>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

struct Particle {
    // One key of the scale curve: the value reached when the key before it
    // has run out, and how long this key lasts.
    struct ScaleKey {
        float value;
        float duration;
        float remaining;
    };
    // One key of the colour curve, like ScaleKey.
    struct ColorKey {
        Color<float> color;
        float duration;
        float remaining;
    };

    // Back to the state of a new particle: all zero except scale 1, colour
    // (1, 1, 1, 1) and empty key queues (their storage is kept for reuse).
    void reset() {
        life = 0.0f;
        remaining = 0.0f;
        position = Vector2<float>();
        scale = 1.0f;
        scale_keys.clear();
        color = Color<float>(1.0f, 1.0f, 1.0f, 1.0f);
        color_keys.clear();
        velocity = Vector2<float>();
        acceleration = Vector2<float>();
        rotation = 0.0f;
        rotation_speed = 0.0f;
    }

    float life = 0.0f;      // total life
    float remaining = 0.0f; // life left; the particle dies once it is not above 0
    Vector2<float> position;
    float scale = 1.0f; // 1 while the particle has no scale key
    // The curve still ahead; the front key is the one running now.
    std::deque<ScaleKey> scale_keys;
    Color<float> color{1.0f, 1.0f, 1.0f, 1.0f};
    std::deque<ColorKey> color_keys;
    Vector2<float> velocity;
    Vector2<float> acceleration;
    float rotation = 0.0f;
    float rotation_speed = 0.0f;
};

} // namespace engine
