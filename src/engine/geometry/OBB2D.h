#pragma once
// engine::OBB2D: a 2-D box rotated about its centre, with a point test and a
// separating-axis overlap test. Scene units, y growing upwards, angles
// counter-clockwise. A plain value: everything is derived once by the
// constructor and never changes.
//
// Corners are numbered as on the unrotated box: 0 bottom-left, 1 bottom-right,
// 2 top-right, 3 top-left. axis()[0] is the edge from corner 0 to corner 1 and
// axis()[1] the edge from corner 0 to corner 3, each divided by its squared
// length, so a point's projection on axis()[k] runs from origin()[k] at one
// edge of the box to origin()[k] + 1 at the opposite one.
//
// Bad input is not reported. A zero width or height leaves an edge of length
// 0, whose axis is stored as NaN (nothing is divided by 0); NaN in the size,
// centre or angle (an infinite angle included) spreads into the corners. In
// both cases collides() and hitTest() give false. A negative size component
// makes hitTest() false everywhere, while collides() treats the box as its
// mirror image with a positive size.

#include "engine/geometry/AABB.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>

namespace engine {

class OBB2D {
public:
    // `size` is the width (x) and height (y) before rotation; `degrees` turns
    // the box counter-clockwise about `center` and is kept in radians as
    // degrees * 0.017453294.
    OBB2D(const Vector2<float>& size, const Vector2<float>& center, float degrees);
    // Takes the centre's x and y; z is ignored.
    OBB2D(const Vector2<float>& size, const Vector3<float>& center, float degrees);

    // Whether the boxes overlap: no axis of either box separates them. Boxes
    // that touch along an edge or at a corner collide.
    bool collides(const OBB2D& other) const;

    // Whether `point` lies strictly inside the box; points on an edge are
    // outside. Uses sinf and cosf of angle() rather than the stored corners.
    bool hitTest(const Vector2<float>& point) const;

    // The AABB spanned by the smallest and largest x and y of the corners.
    // NaN corners give a NaN box.
    AABB getAABB() const;

    const Vector2<float>& center() const { return m_center; }
    const Vector2<float>& size() const { return m_size; }
    // Radians, counter-clockwise.
    float angle() const { return m_angle; }
    // For each axis k, corner()[0] projected on axis()[k].
    const std::array<float, 2>& origin() const { return m_origin; }
    const std::array<Vector2<float>, 2>& axis() const { return m_axis; }
    const std::array<Vector2<float>, 4>& corner() const { return m_corner; }

private:
    // Whether neither axis of this box separates it from the corners of
    // `other` (one direction of collides). NaN projections separate.
    bool axesOverlap(const OBB2D& other) const;

    Vector2<float> m_center;
    Vector2<float> m_size;
    float m_angle;
    std::array<float, 2> m_origin;
    std::array<Vector2<float>, 2> m_axis;
    std::array<Vector2<float>, 4> m_corner;
};

} // namespace engine
