/*
 * Parallel-projection camera: getProjectionMx uses only world_size and clipping_planes, while
 * screenToWorld goes through visibleWorldBounds, which adds the zoom and the camera's world
 * position.
 */
#include "engine/camera/OrthographicCamera.h"

namespace engine {

ZV_DEFINE_CLASS(OrthographicCamera, Camera, "OrthographicCamera")

void OrthographicCamera::initialize() {
    Camera::initialize();
    zoom_factor = 1.0f;
}

Matrix4<float> OrthographicCamera::getProjectionMx() const {
    const float w = world_size.x;
    const float h = world_size.y;
    return Matrix4<float>::createOrtho(w * -0.5f, w * 0.5f, h * -0.5f, h * 0.5f, clipping_planes.x,
                                       clipping_planes.y);
}

Vector3<float> OrthographicCamera::screenToWorld(const Vector2<float>& point) const {
    const AABB bounds = visibleWorldBounds();
    const Vector2<float> bl = bounds.bl();
    const Vector2<float> tr = bounds.tr();
    // Example: with bounds (-400, -300) to (400, 300) and point (0.25, 0), x = -400 + 800 * 0.75 =
    // 200 and y = -300 + 600 * 0.5 = 0.
    return Vector3<float>(bl.x + (tr.x - bl.x) * (point.x + 0.5f),
                          bl.y + (tr.y - bl.y) * (point.y + 0.5f), clipping_planes.x);
}

AABB OrthographicCamera::visibleWorldBounds() const {
    const Vector3<float> at = getWorldLocation();
    // Zoom 2 with world_size (800, 600) gives a 400 by 300 box centred on the camera.
    return AABB(Vector2<float>(world_size.x / zoom_factor, world_size.y / zoom_factor),
                Vector2<float>(at.x, at.y));
}

} // namespace engine
