#pragma once
// A camera with a perspective projection. Screen positions do not map back
// through it: screenToWorld gives the origin for every point.

#include "engine/camera/Camera.h"

namespace engine {

class PerspectiveCamera : public Camera {
    ZV_DECLARE_CLASS()
public:
    // The camera's initialize, then fov 45.
    void initialize() override;
    // Matrix4::createPerspective(fov, world_size x / world_size y, near, far):
    // t = near * tan(fov / 2) (tangent in double, rounded to float), a frustum
    // of +-a t by +-t. A zero world height gives infinities or NaN.
    Matrix4<float> getProjectionMx() const override;
    // (0, 0, 0) for every point.
    Vector3<float> screenToWorld(const Vector2<float>& point) const override;

    // Full vertical field of view in radians, used as given: the default 45
    // therefore means 45 radians, not degrees.
    float fov = 45.0f;
};

} // namespace engine
