/*
 * Base camera: initialize chains to the actor's initialize and then zeroes the viewport, screen,
 * world and clipping vectors, and the projection defaults to the identity.
 */
#include "engine/camera/Camera.h"

namespace engine {

ZV_DEFINE_CLASS(Camera, ActorBase, "Camera")

void Camera::initialize() {
    ActorBase::initialize();
    viewport_offset = Vector2<float>();
    viewport_size = Vector2<float>();
    screen_size = Vector2<float>();
    world_size = Vector2<float>();
    clipping_planes = Vector2<float>();
}

Matrix4<float> Camera::getProjectionMx() const {
    return Matrix4<float>::createIdentity();
}

} // namespace engine
