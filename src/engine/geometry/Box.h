#pragma once
// engine::Box: an axis-aligned 2-D box given by its size and centre, in scene
// units with y growing upwards ("top" is the larger y). A plain value: no
// virtual calls, copied freely.
//
// The edges are computed from `size` and `center` on every call, so writing
// either field moves them. A negative size component swaps that pair of
// edges (left > right, or bottom > top): width() and height() stay positive,
// but no point hits such a box and it collides with nothing. A NaN anywhere
// in a box or in a point makes hitTest and collides false.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Box {
public:
    // Width (x) and height (y); zero by default.
    Vector2<float> size;
    // Centre point; zero by default.
    Vector2<float> center;

    Box() = default;
    Box(const Vector2<float>& size_, const Vector2<float>& center_);
    // Takes the centre's x and y; z is ignored.
    Box(const Vector2<float>& size_, const Vector3<float>& center_);

    // size.x * -0.5 + center.x
    float left() const;
    // size.x * 0.5 + center.x
    float right() const;
    // size.y * 0.5 + center.y
    float top() const;
    // size.y * -0.5 + center.y
    float bottom() const;
    // |right() - left()|: |size.x| up to rounding.
    float width() const;
    // |top() - bottom()|: |size.y| up to rounding.
    float height() const;
    // (right(), top())
    Vector2<float> getTopRight() const;
    // (left(), bottom())
    Vector2<float> getBottomLeft() const;

    // Whether `point` lies inside the box or on its edges:
    // left <= x <= right and bottom <= y <= top.
    bool hitTest(const Vector2<float>& point) const;

    // Whether the two boxes overlap by a positive amount on both axes. Boxes
    // that only share an edge or a corner do not collide.
    bool collides(const Box& other) const;

protected:
    // Whether the spans [aLow, aHigh] and [bLow, bHigh] overlap by more than
    // 0: min(aHigh, bHigh) - max(aLow, bLow) > 0. Any NaN gives false.
    static bool spansOverlap(float aLow, float aHigh, float bLow, float bHigh);
};

} // namespace engine
