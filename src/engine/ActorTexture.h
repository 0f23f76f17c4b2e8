#pragma once
// What an actor draws with: the engine's view of a texture instance. The
// resources layer's TextureInstance derives from it; the actor owns its
// instance and only needs to advance frame animations and delete it.

#include "engine/ClassInfo.h"

namespace engine {

class ActorTexture : public class_base {
public:
    // Advances a frame animation by dt seconds; a still texture ignores it.
    virtual void advance(float dt) { (void)dt; }
};

} // namespace engine
