#pragma once
// Where a window sits inside its owner window: the point `local_anchor` of
// the window is placed on the point `owner_anchor` of the owner, shifted by
// `offset` (whose z becomes the window's z). A plain value, copied whenever
// it crosses between scripts and the engine.

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class SpriteActor;

struct Anchor {
    // A point of a box of width w and height h centred on 0, y upwards.
    // The underlying type is fixed, so any 32-bit value a script stores is
    // a valid (if meaningless) AnchorPoint.
    enum AnchorPoint : int32_t {
        Anchor_TL = 0,     // (-w/2, +h/2)
        Anchor_L = 1,      // (-w/2, 0)
        Anchor_BL = 2,     // (-w/2, -h/2)
        Anchor_T = 3,      // (0, +h/2)
        Anchor_C = 4,      // (0, 0)
        Anchor_B = 5,      // (0, -h/2)
        Anchor_TR = 6,     // (+w/2, +h/2)
        Anchor_R = 7,      // (+w/2, 0)
        Anchor_BR = 8,     // (+w/2, -h/2)
        Anchor_Unknown = 9 // no layout (Window::applyAnchor)
    };

    // Anchor_Unknown, Anchor_Unknown, (0, 0, 0): no layout.
    Anchor() = default;
    Anchor(AnchorPoint local, AnchorPoint owner, const Vector3<float>& offset_)
        : local_anchor(local), owner_anchor(owner), offset(offset_) {}

    // The point `point` of `sprite`'s unscaled `size` (the table above), in
    // the sprite's local units. (0, 0) for a null sprite and for any value
    // outside Anchor_TL..Anchor_BR (Anchor_Unknown included).
    static Vector2<float> getPoint(const SpriteActor* sprite, AnchorPoint point);

    // A script number as an AnchorPoint: truncated toward zero; NaN and
    // values outside the 32-bit range give Anchor_Unknown. For bindings,
    // which must never convert an unchecked float to an integer.
    static AnchorPoint pointFromNumber(double value);

    AnchorPoint local_anchor = Anchor_Unknown;
    AnchorPoint owner_anchor = Anchor_Unknown;
    Vector3<float> offset{0.0f, 0.0f, 0.0f};
};

} // namespace engine
