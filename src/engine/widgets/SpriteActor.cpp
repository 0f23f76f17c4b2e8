#include "engine/widgets/SpriteActor.h"

namespace engine {

ZV_DEFINE_CLASS(SpriteActor, ActorBase, "SpriteActor")

// The size takes the bytes right after the actor's own.
static_assert(sizeof(SpriteActor) <= 224, "a sprite grew past 224 bytes");

void SpriteActor::initialize() {
    ActorBase::initialize();
    size = Vector2<float>(0.0f, 0.0f);
}

void SpriteActor::created() {
    ActorBase::created();
    setMesh(URI(kSpriteMesh));
}

} // namespace engine
