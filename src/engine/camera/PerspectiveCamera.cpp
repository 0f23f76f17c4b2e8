/*
 * Perspective camera: the projection comes from fov, the world_size aspect ratio and the clipping
 * planes, and screen positions are not mapped back.
 */
#include "engine/camera/PerspectiveCamera.h"

namespace engine {

ZV_DEFINE_CLASS(PerspectiveCamera, Camera, "PerspectiveCamera")

void PerspectiveCamera::initialize() {
    Camera::initialize();
    fov = 45.0f;
}

Matrix4<float> PerspectiveCamera::getProjectionMx() const {
    // A world_size of (800, 600) gives an aspect ratio of 800 / 600, about 1.333.
    return Matrix4<float>::createPerspective(fov, world_size.x / world_size.y, clipping_planes.x,
                                             clipping_planes.y);
}

Vector3<float> PerspectiveCamera::screenToWorld(const Vector2<float>&) const {
    return Vector3<float>(0.0f, 0.0f, 0.0f);
}

} // namespace engine
