#pragma once
// One entry of a render list: an actor with what the renderer worked out for
// it while walking its tree. Made by Renderer::collect, stored by value, and
// handed to custom renderers. Valid for the pass that made it: the actor and
// camera are not owned and are only guaranteed alive until the pass ends.

#include "engine/math/Color.h"
#include "engine/math/Matrix4.h"

namespace engine {

class ActorBase;
class Camera;
class Texture;

struct RenderItem {
    // The actor to draw.
    ActorBase* actor = nullptr;
    // Model-view matrix, row-major: the pass's view matrix times the local
    // transforms from the tree's top down to the actor; for a SpriteActor
    // also scaled by (size x, size y, 1).
    Matrix4<float> matrix = Matrix4<float>::createIdentity();
    // The product of the colours from the tree's top down to the actor, each
    // channel clamped to [0, 1] at every level (NaN counts as 0).
    Color<float> colour{1.0f, 1.0f, 1.0f, 1.0f};
    // The camera of the pass.
    Camera* camera = nullptr;
    // The texture the item is grouped by when sorting: the one the actor's
    // texture instance shows, null when it has none. Set by collect.
    const Texture* texture = nullptr;
};

} // namespace engine
