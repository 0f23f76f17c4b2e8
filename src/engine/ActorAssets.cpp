/*
 * Keeps the installed asset source in a function-local static pointer, null until setActorAssets
 * swaps one in and returns the old one.
 */
#include "engine/ActorAssets.h"

namespace engine {

namespace {
// Returns a reference so setActorAssets can write through it.
ActorAssets*& installed() {
    static ActorAssets* assets = nullptr;
    return assets;
}
} // namespace

ActorAssets* actorAssets() { return installed(); }

ActorAssets* setActorAssets(ActorAssets* assets) {
    ActorAssets* previous = installed();
    installed() = assets;
    return previous;
}

} // namespace engine
