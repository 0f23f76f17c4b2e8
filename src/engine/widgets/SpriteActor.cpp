#include "engine/widgets/SpriteActor.h"

namespace engine {

ZV_DEFINE_CLASS(SpriteActor, ActorBase, "SpriteActor")

void SpriteActor::initialize() {
    ActorBase::initialize();
    size = Vector2<float>(0.0f, 0.0f);
}

void SpriteActor::created() {
    ActorBase::created();
    setMesh(URI(kSpriteMesh));
}

} // namespace engine
