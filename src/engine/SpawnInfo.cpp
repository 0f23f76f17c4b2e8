/*
 * Copies a SpawnInfo's fields onto an actor, turning the texture and mesh names into URIs first.
 */
#include "engine/SpawnInfo.h"

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/URI.h"

namespace engine {

void SpawnInfo::apply(ActorBase* actor, const SpawnInfo& info) {
    if (!actor) return;
    actor->label = info.label;
    actor->setTexture(URI(info.texture), TextureOptions());
    actor->setMesh(URI(info.mesh));
    actor->location = info.location;
    actor->scale = info.scale;
    actor->setRotationDegrees(info.rotation);
    actor->color = info.color;
    actor->solid = info.solid;
    actor->setHidden(info.hidden);
    // A false hidden_recursive makes no call, so it never unhides a subtree that was hidden
    // earlier.
    if (info.hidden_recursive) actor->setHiddenRecursive(true);
    actor->delta_time_factor = info.delta_time_factor;
}

} // namespace engine
