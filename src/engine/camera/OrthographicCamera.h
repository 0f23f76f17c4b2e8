#pragma once
// A camera with a parallel projection of a world_size area centred on the
// camera's world x and y, shrunk by zoom_factor. The zoom is not part of the
// projection matrix: it acts through visibleWorldBounds, screenToWorld and
// the renderer's view transform.

#include "engine/camera/Camera.h"
#include "engine/geometry/AABB.h"

namespace engine {

class OrthographicCamera : public Camera {
    ZV_DECLARE_CLASS()
public:
    // The camera's initialize, then zoom_factor 1.
    void initialize() override;
    // With w, h = world_size and n, f = clipping_planes: the orthographic
    // matrix of left -w/2, right w/2, bottom -h/2, top h/2, near n, far f
    // (Matrix4::createOrtho: the z row keeps the sign of z).
    Matrix4<float> getProjectionMx() const override;
    // Linear over visibleWorldBounds: (-0.5, -0.5) is its lower-left corner,
    // (0.5, 0.5) its upper-right; z is the near plane. Rotation and scale of
    // the camera are not taken into account.
    Vector3<float> screenToWorld(const Vector2<float>& point) const override;
    // The box of size world_size / zoom_factor centred on the x and y of the
    // camera's world location. A zoom of 0 gives an infinite box, NaN a NaN
    // box (never a failure).
    AABB visibleWorldBounds() const;

    // Magnification: 2 shows half the world size.
    float zoom_factor = 1.0f;
};

} // namespace engine
