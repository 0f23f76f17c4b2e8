#include "engine/geometry/OBB2D.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace engine {

namespace {

constexpr float kRadiansPerDegree = 0.017453294f;

// min and max that return NaN when either argument is NaN.
float nanMin(float a, float b) {
    return (a < b || std::isnan(a)) ? a : b;
}

float nanMax(float a, float b) {
    return (a > b || std::isnan(a)) ? a : b;
}

// The point (px, py) of the unrotated box turned by the angle whose cosine
// and sine are c and s, then moved to `center`.
Vector2<float> placed(const Vector2<float>& center, float px, float py, float c, float s) {
    return Vector2<float>(center.x + px * c - py * s, center.y + px * s + py * c);
}

// edge / |edge|^2; NaN when the squared length is 0 (or NaN).
Vector2<float> inverseAxis(const Vector2<float>& edge) {
    const float lengthSqrd = edge.x * edge.x + edge.y * edge.y;
    if (!(lengthSqrd > 0.0f)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return Vector2<float>(nan, nan);
    }
    return Vector2<float>(edge.x / lengthSqrd, edge.y / lengthSqrd);
}

} // namespace

OBB2D::OBB2D(const Vector2<float>& size, const Vector2<float>& center, float degrees)
    : m_center(center), m_size(size), m_angle(degrees * kRadiansPerDegree) {
    const float hw = m_size.x * 0.5f;
    const float hh = m_size.y * 0.5f;
    const float c = cosf(m_angle);
    const float s = sinf(m_angle);
    m_corner[0] = placed(m_center, -hw, -hh, c, s);
    m_corner[1] = placed(m_center, hw, -hh, c, s);
    m_corner[2] = placed(m_center, hw, hh, c, s);
    m_corner[3] = placed(m_center, -hw, hh, c, s);
    m_axis[0] = inverseAxis(m_corner[1] - m_corner[0]);
    m_axis[1] = inverseAxis(m_corner[3] - m_corner[0]);
    for (std::size_t k = 0; k < 2; ++k) {
        m_origin[k] = Vector2<float>::dot(m_corner[0], m_axis[k]);
    }
}

OBB2D::OBB2D(const Vector2<float>& size, const Vector3<float>& center, float degrees)
    : OBB2D(size, Vector2<float>(center.x, center.y), degrees) {}

bool OBB2D::collides(const OBB2D& other) const {
    return axesOverlap(other) && other.axesOverlap(*this);
}

bool OBB2D::axesOverlap(const OBB2D& other) const {
    for (std::size_t k = 0; k < 2; ++k) {
        float tMin = Vector2<float>::dot(other.m_corner[0], m_axis[k]);
        float tMax = tMin;
        for (std::size_t i = 1; i < 4; ++i) {
            const float t = Vector2<float>::dot(other.m_corner[i], m_axis[k]);
            tMin = nanMin(tMin, t);
            tMax = nanMax(tMax, t);
        }
        // Separated when tMin > 1 + origin or tMax < origin; asked the other
        // way round so that NaN separates too.
        if (!(tMin <= 1.0f + m_origin[k] && tMax >= m_origin[k])) return false;
    }
    return true;
}

bool OBB2D::hitTest(const Vector2<float>& point) const {
    const Vector2<float> d = point - m_center;
    const float s = sinf(m_angle);
    const float c = cosf(m_angle);
    if (!(std::fabs(c * d.x + s * d.y) < m_size.x * 0.5f)) return false;
    return std::fabs(-s * d.x + c * d.y) < m_size.y * 0.5f;
}

AABB OBB2D::getAABB() const {
    float minX = m_corner[0].x;
    float maxX = minX;
    float minY = m_corner[0].y;
    float maxY = minY;
    for (std::size_t i = 1; i < 4; ++i) {
        minX = nanMin(minX, m_corner[i].x);
        maxX = nanMax(maxX, m_corner[i].x);
        minY = nanMin(minY, m_corner[i].y);
        maxY = nanMax(maxY, m_corner[i].y);
    }
    return AABB(Vector2<float>(std::fabs(maxX - minX), std::fabs(maxY - minY)),
                Vector2<float>((maxX + minX) * 0.5f, (maxY + minY) * 0.5f));
}

} // namespace engine
