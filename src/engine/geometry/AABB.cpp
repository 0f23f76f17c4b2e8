/*
 * Builds an AABB by storing both corners once from its size and centre; both collides overloads
 * reuse Box's per-axis span test against those stored corners.
 */
#include "engine/geometry/AABB.h"

namespace engine {

AABB::AABB(const Vector2<float>& size_, const Vector2<float>& center_)
    : Box(size_, center_), m_bl(size_.x * -0.5f + center_.x, size_.y * -0.5f + center_.y),
      m_tr(size_.x * 0.5f + center_.x, size_.y * 0.5f + center_.y) {}

bool AABB::collides(const Box& other) const {
    return spansOverlap(left(), right(), other.left(), other.right()) &&
           spansOverlap(bottom(), top(), other.bottom(), other.top());
}

bool AABB::collides(const AABB& other) const {
    return spansOverlap(left(), right(), other.left(), other.right()) &&
           spansOverlap(bottom(), top(), other.bottom(), other.top());
}

} // namespace engine
