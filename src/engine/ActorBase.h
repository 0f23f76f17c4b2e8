#pragma once
// A node of a game's scene graph: a transform, a colour, visibility flags, a
// time scale, what it draws (texture instance and mesh), the actors it owns,
// its own action list and the script table that gives it behaviour.
//
// Ownership: an actor owns the actors in its owned list and its action list.
// Deleting an actor never deletes its subtree: whoever deletes an actor
// deletes the subtree first (deleteOwnedTree). destroy only marks an actor
// and its subtree; the game's purge after the next rendering deletes them
// (removeDestroyedOwned), so nothing is deleted while a script hook or a walk
// above it on the stack may still use it.
//
// The owner chain never loops: re-owning or spawning an actor under itself or
// one of its descendants is refused. A WeakRef<ActorBase> reads null once the
// actor is deleted.
//
// Life: constructed (no owner); spawned (owner set, initialize with the
// script hook "initialize", the spawn record, created with "created");
// ticked while its game is; destroyed (hook "destroy" once, subtree
// destroyed); deleted by the purge or with its game.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/ActorWalkStorage.h"
#include "engine/ClassInfo.h"
#include "engine/ScriptValue.h"
#include "engine/WeakRef.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

namespace engine {

class CustomRenderer;
class Engine;
class Game;
struct SpawnInfo;

namespace actions {
class Action;
class SequenceAction;
} // namespace actions

class ActorBase : public class_base, public Anchored {
    ZV_DECLARE_CLASS()
public:
    ActorBase();
    // Releases weak references first, leaves the owner's list (its slot
    // becomes null), deletes the action list and the texture instance and
    // hands a dynamic mesh back to the asset source. Owned actors are not
    // deleted; any left are detached (their owner becomes null). Subclasses
    // with a destructor of their own call releaseAnchor() first.
    ~ActorBase() override;
    ActorBase(const ActorBase&) = delete;
    ActorBase& operator=(const ActorBase&) = delete;

    // Actors come from the engine's block pool (BlockPool.h), as their
    // actions do: what one frame's walk visits sits together.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // Script hook "initialize". Overrides call the base first, then set their
    // own defaults (which therefore win over the script's).
    virtual void initialize();
    // Script hook "created" (after the spawn record is applied).
    virtual void created();
    // Once only: the hook "destroy", then the destroyed flag, then destroy on
    // every owned actor in list order (hooks run parent first; the whole
    // subtree is destroyed when the outermost call returns). A call from
    // inside the hook (for this actor or an ancestor) returns at once;
    // isDestroyed is still false there. Overrides do their own work and call
    // the base.
    virtual void destroy();
    // Translation by `location`, then rotations about x, y, z (each only when
    // not 0), then scale (only when some component is not 1): a point is
    // scaled first and translated last.
    virtual Matrix4<float> getLocalToOwnerMx() const;
    // One step of this actor alone: texture animation, action list (a
    // finished list is cleared and restarted instead of updated), then the
    // script hook "tick" with dt unless the actor is destroyed by then.
    virtual void tick(float dt);
    // The game of the RootActor at the top of the owner chain; null when the
    // chain does not end in one (or the actor has no owner).
    virtual Game* getGame() const;
    // The engine of getGame(), or null.
    virtual Engine* getEngine() const;

    int32_t getId() const { return m_id; }
    bool isDestroyed() const { return m_destroyed; }

    // Visibility. hidden: this actor is not drawn (its owned actors are);
    // hidden_recursive: nor is its subtree. hidden_recursive implies hidden:
    // setHidden(false) also clears hidden_recursive, setHiddenRecursive(v)
    // sets both to v.
    bool isHidden() const { return m_hidden; }
    bool isHiddenRecursive() const { return m_hiddenRecursive; }
    void setHidden(bool hidden);
    void setHiddenRecursive(bool hidden);

    // `rotation` in degrees, per component, with pi = 3.1415927f:
    // degrees = radians * 180 / pi and radians = degrees * pi / 180.
    Vector3<float> getRotationDegrees() const {
        return Vector3<float>(rotation.x * 180.0f / kPi, rotation.y * 180.0f / kPi,
                              rotation.z * 180.0f / kPi);
    }
    void setRotationDegrees(const Vector3<float>& degrees) {
        rotation = Vector3<float>(degrees.x * kPi / 180.0f, degrees.y * kPi / 180.0f,
                                  degrees.z * kPi / 180.0f);
    }
    static constexpr float kPi = 3.1415927f;

    // The texture instance (owned), or null.
    ActorTexture* getTexture() const { return m_texture.get(); }
    // A new instance of the texture named `uri` from the installed asset
    // source replaces the current one (deleted); null when there is no source
    // or it has no such texture.
    void setTexture(const URI& uri, const TextureOptions& options);
    // Stores `instance` (null clears), deleting the previous instance. Giving
    // back the instance the actor holds already changes nothing.
    void setTexture(std::unique_ptr<ActorTexture> instance);

    // The mesh, or null.
    const std::shared_ptr<ActorMesh>& getMesh() const { return m_mesh; }
    // The mesh named `uri` from the installed asset source (null when there
    // is no source or no such mesh) replaces the current one.
    void setMesh(const URI& uri);
    // Stores `mesh` (null clears). The mesh held now is let go of: a dynamic
    // one is handed back to the asset source (releaseDynamicMesh). Setting
    // the mesh held already changes nothing. A dynamic mesh is shown by one
    // actor at a time: taking one that another actor shows leaves that actor
    // without a mesh (and the mesh is not handed back).
    void setMesh(std::shared_ptr<ActorMesh> mesh);
    void setMesh(std::nullptr_t) { setMesh(std::shared_ptr<ActorMesh>()); }

    // Makes this actor the owner of `actor`, runs its initialize, applies
    // `info`, runs its created; returns the actor. Null for a null actor, and
    // for an actor that is this one or one of its owners (nothing changes;
    // logged). Spawning an actor owned elsewhere moves it (see setOwner);
    // spawning it again under the same owner keeps its slot and runs
    // initialize, the record and created again.
    ActorBase* spawn(ActorBase* actor, const SpawnInfo& info);
    ActorBase* spawn(ActorBase* actor);

    // Moves this actor into `owner`'s list (null: no owner). The previous
    // owner's slot becomes null until the purge compacts the list. Refused
    // (false, logged, nothing changes) when `owner` is this actor or lies
    // below it. Setting the current owner again changes nothing.
    bool setOwner(ActorBase* owner);
    ActorBase* getOwner() const { return m_owner; }
    // The top of the owner chain; null when this actor has no owner.
    ActorBase* getRoot() const;
    // Slots in the owned list, null slots included.
    int getNumOwned() const { return static_cast<int>(m_owned.size()); }
    // The actor in slot `index`; null for an index outside the list or an
    // emptied slot.
    ActorBase* getOwned(int index) const;
    // destroy on every owned actor (not on this one).
    void destroyOwned();

    // Adopts `action` into this actor's action list (made and started on the
    // first call); the action gets this actor. Null is ignored; an action the
    // list cannot adopt (owned elsewhere, cleared out and not yet deleted) is
    // left untouched (logged).
    void addAction(actions::Action* action);
    // Deletes the actions of the list and restarts it (no list: nothing).
    void clearActions();
    // True when the list exists and holds at least one action.
    bool hasActions() const;

    // Transforms (row-major; a product transforms by its right-most factor
    // first). World matrices multiply the owners' local matrices on the left,
    // up to the very top of the chain. Inverses are general inverses: a
    // singular matrix (a zero scale) is logged and gives infinities or NaN.
    Matrix4<float> getOwnerToLocalMx() const;
    Matrix4<float> getLocalToWorldMx() const;
    Matrix4<float> getWorldToLocalMx() const;
    // The identity without an owner; else the owner's local-to-world matrix.
    Matrix4<float> getOwnerToWorldMx() const;
    Matrix4<float> getWorldToOwnerMx() const;
    // `location` expressed in world space.
    Vector3<float> getWorldLocation() const;
    Vector3<float> getLocationFromWorldToLocal(const Vector3<float>& point) const;
    Vector3<float> getLocationFromWorldToOwner(const Vector3<float>& point) const;

    // Ticks `actor` with dt * its delta_time_factor, then its subtree, each
    // actor with its owner's step times its own factor, parents before
    // children, in list order. Destroyed actors and their subtrees are
    // skipped; actors added to a list while it is walked wait for the next
    // walk. Null: nothing. The walk works in `storage` (see
    // ActorWalkStorage); without one, in storage of its own.
    static void tickTree(ActorBase* actor, float dt, ActorWalkStorage& storage);
    static void tickTree(ActorBase* actor, float dt);
    // The purge: erases null slots from every list below `actor` and deletes
    // each destroyed actor with its subtree (descendants first); each list is
    // compacted in one stable pass. Null: nothing. Storage as for tickTree.
    static void removeDestroyedOwned(ActorBase* actor, ActorWalkStorage& storage);
    static void removeDestroyedOwned(ActorBase* actor);
    // Moves whenever the purge may find new work anywhere: an actor marked
    // destroyed, an actor added to an owned list, a slot of one emptied. A
    // tree purged since it last moved has nothing to purge.
    static uint64_t purgeableChanges();
    // Deletes every actor below `actor` (descendants before their owners, in
    // list order) and empties its list. No hook runs. Null: nothing.
    static void deleteOwnedTree(ActorBase* actor);

    // The counter every actor class numbers its instances from (1, 2, ...).
    static IdCounter& idCounter();

    std::string label;
    // In the owner's space.
    Vector3<float> location{0.0f, 0.0f, 0.0f};
    Vector3<float> scale{1.0f, 1.0f, 1.0f};
    // Radians about x, y and z (scripts read and write degrees).
    Vector3<float> rotation{0.0f, 0.0f, 0.0f};
    // Multiplied down the tree by the renderer.
    Color<float> color{1.0f, 1.0f, 1.0f, 1.0f};
    // Drawn in the opaque pass when the game clears depth.
    bool solid = false;
    // Time scale of this actor and, multiplied, of its subtree.
    float delta_time_factor = 1.0f;

    // The step of this actor's owner while tickTree ticks this actor: the dt
    // it multiplies by delta_time_factor, so unknown to the actor once that
    // factor is 0. NaN outside such a tick (a tick called directly).
    float getOwnerStep() const { return m_ownerStep; }

private:
    // In the bytes the alignment of `lua` leaves after the factor.
    float m_ownerStep = std::numeric_limits<float>::quiet_NaN();

public:
    // The script table bound to the actor.
    ScriptValue lua;
    // Draws the actor instead of the default drawing when set; not owned.
    CustomRenderer* custom_renderer = nullptr;

private:
    // A destroy walk over a subtree (defined with destroy).
    struct DestroyWalk;

    // Appends `actor` to the owned list. An actor is in at most one list, at
    // most once: setOwner empties its slot in the old list first.
    void addOwned(ActorBase* actor);
    // True when `actor` is this actor or one of its owners.
    bool isSelfOrOwner(const ActorBase* actor) const;
    // True when the owned list holds an actor (not only emptied slots).
    bool ownsAny() const;
    // Prefetches for tickTree's walk (see there).
    static void prefetchSibling(const std::vector<ActorBase*>& owned, size_t index);
    // tick(dt) with getOwnerStep() reading `ownerStep` for its duration.
    void tickAsOwned(float ownerStep, float dt);
    // Lets go of the current mesh (handing a dynamic one back).
    void releaseMesh();

    // The flags sit beside the id, in the bytes its alignment leaves, so
    // that an actor takes 216 bytes (a sprite 224) rather than 232 (240).
    const int32_t m_id;
    bool m_destroyed = false;
    bool m_inDestroy = false;
    bool m_hidden = false;
    bool m_hiddenRecursive = false;
    ActorBase* m_owner = nullptr;
    std::vector<ActorBase*> m_owned;
    // Set by the destroy walk of an owner for the one call of destroy it
    // makes on this actor: that call hands this actor's list to the walk
    // instead of walking it itself. Null otherwise.
    DestroyWalk* m_destroyWalk = nullptr;
    std::unique_ptr<actions::SequenceAction> m_actions;
    std::unique_ptr<ActorTexture> m_texture;
    std::shared_ptr<ActorMesh> m_mesh;
};

} // namespace engine
