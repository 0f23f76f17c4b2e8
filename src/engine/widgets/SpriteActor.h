#pragma once
// An actor drawn as a textured quad of `size` centred on its origin: the
// renderer scales the built-in unit quad "builtin://sprite" (corners at -0.5
// and +0.5) by (size x, size y, 1) for this actor only; the actors it owns
// inherit its world transform without that scale. Base of the UI widgets.

#include "engine/ActorBase.h"
#include "engine/math/Vector2.h"

namespace engine {

class SpriteActor : public ActorBase {
    ZV_DECLARE_CLASS()
public:
    // The name of the mesh every sprite shows after created.
    static constexpr const char* kSpriteMesh = "builtin://sprite";

    // The actor's initialize (script hook "initialize"), then size (0, 0): a
    // size the script's "initialize" sets is lost; scripts set it in
    // "created" or later.
    void initialize() override;
    // The actor's created (script hook "created"), then the mesh becomes the
    // asset source's "builtin://sprite", replacing a mesh given by the spawn
    // record or the script (none without an installed asset source).
    void created() override;

    // Width and height of the quad in the actor's local units (its `scale`
    // is applied on top). Any value is accepted; a zero or negative
    // component draws nothing visible.
    Vector2<float> size{0.0f, 0.0f};
};

} // namespace engine
