#pragma once
// Initial values applied to an actor when it is spawned, between its
// "initialize" and its "created" (ActorBase::spawn). A plain value, copied
// whenever it crosses between scripts and the engine.

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class ActorBase;

struct SpawnInfo {
    SpawnInfo() = default;
    // Every field at its default except `location`.
    explicit SpawnInfo(const Vector3<float>& location_) : location(location_) {}

    // Every field back to its default.
    void reset() { *this = SpawnInfo(); }

    // Applies `info` to `actor` (null: nothing happens), in this order: label;
    // texture (by name, default options; an empty or unknown name leaves the
    // actor without one); mesh (likewise); location, scale, rotation (degrees
    // here, radians in the actor), colour; solid; hidden, then
    // hidden_recursive when set; delta_time_factor.
    static void apply(ActorBase* actor, const SpawnInfo& info);

    std::string label;
    // Texture name in URI text form ("scheme://path").
    std::string texture;
    // Mesh name in URI text form.
    std::string mesh;
    Vector3<float> location{0.0f, 0.0f, 0.0f};
    Vector3<float> scale{1.0f, 1.0f, 1.0f};
    // Degrees.
    Vector3<float> rotation{0.0f, 0.0f, 0.0f};
    Color<float> color{1.0f, 1.0f, 1.0f, 1.0f};
    bool solid = false;
    float delta_time_factor = 1.0f;
    bool hidden = false;
    // Native only: also hides the actor's subtree.
    bool hidden_recursive = false;
};

} // namespace engine
