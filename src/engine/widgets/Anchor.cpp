/*
 * Maps each of the nine anchor points to its offset from a sprite's centre, using half the
 * unscaled size on each axis. It also turns script numbers into anchor points without any
 * out-of-range float-to-integer conversion.
 */
#include "engine/widgets/Anchor.h"

#include "engine/widgets/SpriteActor.h"

namespace engine {

Vector2<float> Anchor::getPoint(const SpriteActor* sprite, AnchorPoint point) {
    if (!sprite) return Vector2<float>(0.0f, 0.0f);
    // Half extents: a size of (40, 20) gives x = 20 and y = 10, so Anchor_TR is (20, 10) and
    // Anchor_BL is (-20, -10).
    const float x = sprite->size.x * 0.5f;
    const float y = sprite->size.y * 0.5f;
    switch (point) {
    case Anchor_TL:
        return Vector2<float>(-x, y);
    case Anchor_L:
        return Vector2<float>(-x, 0.0f);
    case Anchor_BL:
        return Vector2<float>(-x, -y);
    case Anchor_T:
        return Vector2<float>(0.0f, y);
    case Anchor_C:
        return Vector2<float>(0.0f, 0.0f);
    case Anchor_B:
        return Vector2<float>(0.0f, -y);
    case Anchor_TR:
        return Vector2<float>(x, y);
    case Anchor_R:
        return Vector2<float>(x, 0.0f);
    case Anchor_BR:
        return Vector2<float>(x, -y);
    default:
        return Vector2<float>(0.0f, 0.0f);
    }
}

Anchor::AnchorPoint Anchor::pointFromNumber(double value) {
    // Written so that NaN fails the test.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return Anchor_Unknown;
    // Inside the range the cast truncates toward zero, so 2.9 gives Anchor_BL (2) and -0.5 gives
    // Anchor_TL (0); a number such as 12 passes through, and getPoint maps it to (0, 0).
    return static_cast<AnchorPoint>(static_cast<int32_t>(value));
}

} // namespace engine
