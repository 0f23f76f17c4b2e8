#pragma once
// The pixel walk behind CollidableActor::collides, apart from the actors so
// that it can be driven directly (fuzzing, benchmarks). A sprite is
// described by what the walk reads of it; see CollidableActor.h for the
// rules. Every input is allowed: NaN, infinities, negative or huge values,
// frames outside the picture, a picture of another size than the texture.

#include "engine/math/Matrix4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/CollisionBox.h"
#include "resources/Image.h"

namespace zv {

struct CollisionSprite {
    // The sprite's owner-to-world matrix (row-major) and its own transform.
    Matrix4<float> ownerToWorld = Matrix4<float>::createIdentity();
    Vector3<float> location{0.0f, 0.0f, 0.0f};
    Vector3<float> scale{1.0f, 1.0f, 1.0f};
    Vector2<float> size{0.0f, 0.0f};
    // The texture's picture size in pixels and the cached picture (may be
    // null; only a 32-bit picture of exactly that size takes part).
    Vector2<int> textureSize{0, 0};
    const engine::Image* image = nullptr;
    // The frame shown, in fractions of the picture (the whole picture for a
    // still texture).
    Vector2<float> frameOffset{0.0f, 0.0f};
    Vector2<float> frameSize{1.0f, 1.0f};

    // The world rectangle: centre ownerToWorld * location (x, y), size
    // scale * size (x, y).
    CollisionBox worldBox() const;
};

// True when some pixel of `overlap` (the intersection of both world
// rectangles) is opaque in both pictures. False when either picture is
// missing, not 32 bits per pixel or not of its texture's size.
bool pixelsOverlap(const CollisionSprite& a, const CollisionSprite& b, const CollisionBox& overlap);

} // namespace zv
