#pragma once
// The script class ActorBase (base class_base, constructor without
// arguments), with its members in this order: destroy, isDestroyed, id,
// label, texture, setTexture, mesh, setMesh, location, scale, rotation,
// color, solid, hidden, hidden_recursive, delta_time_factor, lua,
// custom_renderer, getWorldLocation, getLocationFromWorldToLocal,
// getLocationFromWorldToOwner, the six matrix getters, setOwner, getOwner,
// getRoot, getNumOwned, getOwned (const and non-const object), getAllOwned,
// destroyOwned, spawn(actor, SpawnInfo), spawn(actor), getGame, addAction,
// clearActions, hasActions; and fast_cast / exact_cast.
//
// Values: location, scale, rotation and color are copies (write the whole
// value back to change it); rotation is read and written in degrees and
// kept in radians. texture reads the actor's TextureInstance and mesh its
// Mesh (nil when none); writing either takes a name in URI text form and
// loads it through the installed asset source (an empty or unknown name
// leaves none). setTexture(name, Options) loads with the given options.
// setMesh takes nil or a mesh value read from an actor.
//
// Indexes: getOwned(i) counts from 0; NaN raises a Lua error, anything else
// outside the list (or an emptied slot) gives nil. getAllOwned returns a new
// table with getOwned(i - 1) at key i for i = 1 .. getNumOwned (nil holes
// where slots are empty).
//
// Adoption: spawn and addAction hand a script-made actor or action to the
// engine. nil: spawn returns nil, addAction does nothing. Spawning an actor
// that already has an owner spawns it again: under the same owner it keeps
// its place, under another it moves there. Refused with a Lua error,
// leaving the object with the script: spawning an actor under itself or one
// of its descendants; adding an action that already has an owner (a
// container or an actor). setOwner changes no
// ownership: an actor a script made and only attached with setOwner stays
// the script's, but is not deleted while it has an owner (its owner's tree
// deletes it then).

#include <luabind/scope.hpp>

struct lua_State;

namespace engine {
class ActorBase;
struct SpawnInfo;
} // namespace engine

namespace lua {

luabind::scope bindActorBase();

// After bindActorBase is registered in `L`: quick paths (FastMembers.h) for
// the properties location, scale, rotation and color.
void quickenActorBase(lua_State* L);

// Spawns `actor` under `owner` and hands it to the engine, with the checks
// above; `what` starts the error texts ("ActorBase.spawn"). Null: null.
engine::ActorBase* spawnAndAdopt(engine::ActorBase& owner, engine::ActorBase* actor,
                                 const engine::SpawnInfo& info, const char* what);

} // namespace lua
