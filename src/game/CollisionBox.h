#pragma once
// An axis-aligned rectangle for the collision test: a size (either side may
// be negative, which turns the edges around) and a centre.

#include "engine/math/Vector2.h"

namespace zv {

struct CollisionBox {
    CollisionBox() = default;
    CollisionBox(const Vector2<float>& size_, const Vector2<float>& center_)
        : size(size_), center(center_) {}

    float left() const { return size.x * -0.5f + center.x; }
    float right() const { return size.x * 0.5f + center.x; }
    float top() const { return size.y * 0.5f + center.y; }
    float bottom() const { return size.y * -0.5f + center.y; }

    // The overlap of the two rectangles into `out` (its size the absolute
    // overlaps) and true; false, leaving `out` alone, when they do not
    // overlap by a positive amount on both axes (touching edges do not).
    bool intersect(const CollisionBox& other, CollisionBox& out) const;

    Vector2<float> size{0.0f, 0.0f};
    Vector2<float> center{0.0f, 0.0f};
};

} // namespace zv
