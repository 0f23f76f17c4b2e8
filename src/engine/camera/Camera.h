#pragma once
// A camera: an actor that defines how one of a game's trees is projected
// onto the screen (projection matrix, viewport, its place in the world) and
// how a normalised screen position maps back into that world. Abstract: the
// orthographic and perspective cameras are the ones made.
//
// A game refers to its cameras without owning them (a camera is owned by the
// tree it was spawned into) and sees null once a camera is deleted.

#include "engine/ActorBase.h"
#include "engine/math/Vector2.h"

namespace engine {

class Camera : public ActorBase {
    ZV_DECLARE_CLASS()
public:
    // The actor's initialize (script hook "initialize"), then the five
    // vectors back to (0, 0): values a script's "initialize" gives them are
    // lost; scripts set them in "created" or later.
    void initialize() override;
    // The identity here; the subclasses give their projections.
    virtual Matrix4<float> getProjectionMx() const;
    // The world point under `point`, a normalised screen position (each axis
    // -0.5 to 0.5, centre 0, y upwards).
    virtual Vector3<float> screenToWorld(const Vector2<float>& point) const = 0;

    // Lower-left corner of the viewport, in pixels.
    Vector2<float> viewport_offset;
    // Viewport size in pixels; the view sets it every frame.
    Vector2<float> viewport_size;
    // Screen size in pixels; set by the view, read by scripts only.
    Vector2<float> screen_size;
    // Width and height of the world area shown (at zoom 1). A zero component
    // gives infinities or NaN in the projection, never a failure.
    Vector2<float> world_size;
    // (near, far).
    Vector2<float> clipping_planes;
};

} // namespace engine
