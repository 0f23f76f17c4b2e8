#pragma once
// engine::AABB: an engine::Box that also stores its bottom-left and top-right
// corners, computed once by the constructor. Used where a box is handed out
// read-only, such as the world area a camera shows.
//
// The corners are never recomputed. `size` and `center` stay writable through
// the Box base (a Box& or aabb.Box::size); after such a write left(), right(),
// top(), bottom() and collides() still describe the box as it was built,
// while width() and height() (which read `size`) and the inherited hitTest,
// getTopRight and getBottomLeft (which compute from `size` and `center`)
// follow the new values.
//
// width() and height() return the size components as they are, so a negative
// size gives a negative width. NaN corners make collides false.

#include "engine/geometry/Box.h"
#include "engine/math/Vector2.h"

namespace engine {

class AABB : public Box {
public:
    // Size, centre and both corners zero.
    AABB() = default;
    // bl = size * -0.5 + center and tr = size * 0.5 + center, per component.
    AABB(const Vector2<float>& size_, const Vector2<float>& center_);

    float left() const { return m_bl.x; }
    float right() const { return m_tr.x; }
    float top() const { return m_tr.y; }
    float bottom() const { return m_bl.y; }
    // size.x, not recomputed from the corners.
    float width() const { return Box::size.x; }
    // size.y, not recomputed from the corners.
    float height() const { return Box::size.y; }

    Vector2<float> size() const { return Box::size; }
    Vector2<float> center() const { return Box::center; }
    // The bottom-left corner stored at construction.
    Vector2<float> bl() const { return m_bl; }
    // The top-right corner stored at construction.
    Vector2<float> tr() const { return m_tr; }

    // Box::collides with this box's stored corners against the other's edges
    // computed from its size and centre.
    bool collides(const Box& other) const;
    // Box::collides with the stored corners of both boxes.
    bool collides(const AABB& other) const;

private:
    Vector2<float> m_bl;
    Vector2<float> m_tr;
};

} // namespace engine
