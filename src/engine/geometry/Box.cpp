/*
 * Box edges are recomputed from size and center on every call; the hit test and overlap test
 * compare those edges, and spansOverlap is the shared per-axis test that also rejects NaN.
 */
#include "engine/geometry/Box.h"

#include <algorithm>
#include <cmath>

namespace engine {

Box::Box(const Vector2<float>& size_, const Vector2<float>& center_)
    : size(size_), center(center_) {}

Box::Box(const Vector2<float>& size_, const Vector3<float>& center_)
    : size(size_), center(center_.x, center_.y) {}

float Box::left() const {
    // Example: size.x 10 and center.x 3 give left -2 and right 8.
    return size.x * -0.5f + center.x;
}

float Box::right() const {
    return size.x * 0.5f + center.x;
}

float Box::top() const {
    return size.y * 0.5f + center.y;
}

float Box::bottom() const {
    return size.y * -0.5f + center.y;
}

float Box::width() const {
    return std::fabs(right() - left());
}

float Box::height() const {
    return std::fabs(top() - bottom());
}

Vector2<float> Box::getTopRight() const {
    return Vector2<float>(right(), top());
}

Vector2<float> Box::getBottomLeft() const {
    return Vector2<float>(left(), bottom());
}

bool Box::hitTest(const Vector2<float>& point) const {
    return point.x >= left() && point.x <= right() && point.y >= bottom() && point.y <= top();
}

bool Box::collides(const Box& other) const {
    return spansOverlap(left(), right(), other.left(), other.right()) &&
           spansOverlap(bottom(), top(), other.bottom(), other.top());
}

bool Box::spansOverlap(float aLow, float aHigh, float bLow, float bHigh) {
    // std::min and std::max would quietly drop a NaN in their second argument.
    if (std::isnan(aLow) || std::isnan(aHigh) || std::isnan(bLow) || std::isnan(bHigh)) {
        return false;
    }
    // Spans [0, 5] and [3, 8] give min(5, 8) - max(0, 3) = 2 > 0, so they overlap; spans [0, 3]
    // and [3, 8] give 3 - 3 = 0, so touching edges do not count.
    return std::min(aHigh, bHigh) - std::max(aLow, bLow) > 0.0f;
}

} // namespace engine
