/*
 * Intersects two rectangles by taking the nearer edge of each pair on both axes. The result is the
 * overlap's centre and size, and `out` is written only when both axes overlap by a positive
 * amount.
 */
#include "game/CollisionBox.h"

#include <algorithm>
#include <cmath>

namespace zv {

bool CollisionBox::intersect(const CollisionBox& other, CollisionBox& out) const {
    const float minRight = std::min(right(), other.right());
    const float maxLeft = std::max(left(), other.left());
    const float xOverlap = minRight - maxLeft;
    // The negated test also rejects NaN. For example, A spanning 0..4 and B spanning 2..6 give an
    // overlap of 2 centred at 3.
    if (!(xOverlap > 0.0f)) return false;
    const float minTop = std::min(top(), other.top());
    const float maxBottom = std::max(bottom(), other.bottom());
    const float yOverlap = minTop - maxBottom;
    if (!(yOverlap > 0.0f)) return false;
    out.size = Vector2<float>(std::fabs(xOverlap), std::fabs(yOverlap));
    out.center = Vector2<float>((maxLeft + minRight) * 0.5f, (maxBottom + minTop) * 0.5f);
    return true;
}

} // namespace zv
