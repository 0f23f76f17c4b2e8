#include "engine/ActorBase.h"

#include <algorithm>
#include <limits>

#include "engine/BlockPool.h"
#include "engine/DebugLog.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/ScriptCalls.h"
#include "engine/SpawnInfo.h"
#include "engine/actions/SequenceAction.h"

namespace engine {

ZV_DEFINE_CLASS(ActorBase, class_base, "ActorBase")

// Scenes hold thousands of actors: see the order of the private fields.
static_assert(sizeof(ActorBase) <= 216, "an actor grew past 216 bytes");

namespace {

// One level of an explicit walk over owned lists (no recursion per level).
struct WalkFrame {
    ActorBase* actor;
    size_t index;
};
} // namespace

// The levels of one destroy walk, on the stack of the destroy call that
// walks. The walk hands itself to each owned actor it destroys (that actor's
// m_destroyWalk), whose destroy then adds its own list as a level instead of
// walking it: a deep tree costs heap, not call stack. A destroy called from
// anywhere else (a hook, an override's own work) finds no walk handed to it
// and walks its own subtree before it returns.
struct ActorBase::DestroyWalk {
    std::vector<WalkFrame> levels;
};

IdCounter& ActorBase::idCounter() {
    static IdCounter counter;
    return counter;
}

namespace {

// See purgeableChanges (main thread only, as every actor).
uint64_t g_purgeableChanges = 0;

} // namespace

uint64_t ActorBase::purgeableChanges() {
    return g_purgeableChanges;
}

void* ActorBase::operator new(size_t size) {
    return BlockPool::allocateShared(size);
}

void ActorBase::operator delete(void* block, size_t size) {
    BlockPool::releaseShared(block, size);
}

ActorBase::ActorBase() : m_id(idCounter().next()) {}

ActorBase::~ActorBase() {
    releaseAnchor();
    if (m_owner) {
        auto& slots = m_owner->m_owned;
        std::replace(slots.begin(), slots.end(), this, static_cast<ActorBase*>(nullptr));
        ++g_purgeableChanges;
    }
    for (ActorBase* child : m_owned)
        if (child && child->m_owner == this) child->m_owner = nullptr;
    m_actions.reset();
    m_texture.reset();
    releaseMesh();
}

void ActorBase::initialize() {
    callScriptMember(lua, "initialize", this);
}

void ActorBase::created() {
    callScriptMember(lua, "created", this);
}

void ActorBase::destroy() {
    // Only the first call after the walk handed itself over belongs to it.
    DestroyWalk* const outer = m_destroyWalk;
    m_destroyWalk = nullptr;
    if (m_destroyed || m_inDestroy) return;
    m_inDestroy = true;
    callScriptMember(lua, "destroy", this);
    m_destroyed = true;
    ++g_purgeableChanges;
    m_inDestroy = false;
    if (outer) {
        outer->levels.push_back({this, 0}); // the walk goes on with this list
        return;
    }
    // Pre-order over the subtree without recursion per level. Hooks may add
    // or move actors: bounds are read again after every call out.
    DestroyWalk walk;
    walk.levels.push_back({this, 0});
    while (!walk.levels.empty()) {
        const WalkFrame top = walk.levels.back();
        if (top.index >= top.actor->m_owned.size()) {
            walk.levels.pop_back();
            continue;
        }
        ++walk.levels.back().index;
        if (ActorBase* child = top.actor->m_owned[top.index]) {
            child->m_destroyWalk = &walk;
            child->destroy();
            child->m_destroyWalk = nullptr; // an override that never called the base
        }
    }
}

Matrix4<float> ActorBase::getLocalToOwnerMx() const {
    Matrix4<float> m = Matrix4<float>::createTranslate(location.x, location.y, location.z);
    if (rotation.x != 0.0f) m = m * Matrix4<float>::createRotateX(rotation.x);
    if (rotation.y != 0.0f) m = m * Matrix4<float>::createRotateY(rotation.y);
    if (rotation.z != 0.0f) m = m * Matrix4<float>::createRotateZ(rotation.z);
    if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f)
        m = m * Matrix4<float>::createScale(scale.x, scale.y, scale.z);
    return m;
}

void ActorBase::tick(float dt) {
    if (m_texture) m_texture->advance(dt);
    // The list lives as long as the actor, which no hook can delete mid-frame.
    if (actions::SequenceAction* list = m_actions.get()) {
        if (list->isDone()) {
            list->clearActions();
            list->start();
        } else {
            list->update(dt);
        }
    }
    // Most actors have no script table: no call to find that out.
    if (!m_destroyed && !lua.isEmpty()) callScriptMember(lua, "tick", this, dt);
}

Game* ActorBase::getGame() const {
    if (const auto* root = kindCast<RootActor>(getRoot())) return root->getGame();
    return nullptr;
}

Engine* ActorBase::getEngine() const {
    const Game* game = getGame();
    return game ? game->getEngine() : nullptr;
}

void ActorBase::setHidden(bool hidden) {
    m_hidden = hidden;
    if (!hidden) m_hiddenRecursive = false;
}

void ActorBase::setHiddenRecursive(bool hidden) {
    m_hiddenRecursive = hidden;
    m_hidden = hidden;
}

void ActorBase::setTexture(const URI& uri, const TextureOptions& options) {
    ActorAssets* assets = actorAssets();
    setTexture(assets ? assets->loadTexture(uri, options) : nullptr);
}

void ActorBase::setTexture(std::unique_ptr<ActorTexture> instance) {
    if (instance && instance.get() == m_texture.get()) {
        instance.release(); // the same instance: it stays ours, exactly once
        return;
    }
    m_texture = std::move(instance);
}

void ActorBase::setMesh(const URI& uri) {
    ActorAssets* assets = actorAssets();
    setMesh(assets ? assets->loadMesh(uri) : nullptr);
}

void ActorBase::setMesh(std::shared_ptr<ActorMesh> mesh) {
    if (mesh == m_mesh) return;
    releaseMesh();
    if (mesh && mesh->isDynamic()) {
        ActorBase* previous = mesh->m_shownBy.get();
        if (previous && previous->m_mesh == mesh)
            previous->m_mesh.reset(); // moved, not handed back: it is still shown
        mesh->m_shownBy.reset(this);
    }
    m_mesh = std::move(mesh);
}

void ActorBase::releaseMesh() {
    std::shared_ptr<ActorMesh> old = std::move(m_mesh);
    m_mesh.reset();
    if (!old || !old->isDynamic()) return;
    old->m_shownBy.reset();
    if (ActorAssets* assets = actorAssets()) assets->releaseDynamicMesh(old.get());
}

ActorBase* ActorBase::spawn(ActorBase* actor, const SpawnInfo& info) {
    if (!actor || !actor->setOwner(this)) return nullptr;
    actor->initialize();
    SpawnInfo::apply(actor, info);
    actor->created();
    return actor;
}

ActorBase* ActorBase::spawn(ActorBase* actor) {
    return spawn(actor, SpawnInfo());
}

bool ActorBase::setOwner(ActorBase* owner) {
    if (owner == m_owner) return true;
    // Only an actor that owns others can lie above its new owner: a leaf
    // (every newly spawned actor) needs no walk up the owner's chain, so that
    // building a deep chain one spawn at a time stays linear.
    if (owner && (owner == this || (ownsAny() && owner->isSelfOrOwner(this)))) {
        dbg::print("ActorBase::setOwner - actor %d cannot be owned by itself or its descendant %d",
                   static_cast<int>(m_id), static_cast<int>(owner->m_id));
        return false;
    }
    if (m_owner) {
        auto& slots = m_owner->m_owned;
        auto found = std::find(slots.begin(), slots.end(), this);
        if (found != slots.end()) *found = nullptr;
        ++g_purgeableChanges;
    }
    if (owner) owner->addOwned(this);
    m_owner = owner;
    return true;
}

ActorBase* ActorBase::getRoot() const {
    if (!m_owner) return nullptr;
    ActorBase* top = m_owner;
    while (top->m_owner)
        top = top->m_owner;
    return top;
}

ActorBase* ActorBase::getOwned(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_owned.size()) return nullptr;
    return m_owned[static_cast<size_t>(index)];
}

void ActorBase::destroyOwned() {
    for (size_t i = 0; i < m_owned.size(); ++i)
        if (ActorBase* child = m_owned[i]) child->destroy();
}

void ActorBase::addAction(actions::Action* action) {
    if (!action) return;
    if (!m_actions) {
        m_actions = std::make_unique<actions::SequenceAction>();
        m_actions->setActor(this);
        m_actions->start();
    }
    // An action owned elsewhere keeps its actor: ask before preparing it.
    if (!m_actions->canAdopt(action)) {
        dbg::print("ActorBase::addAction - actor %d cannot adopt the action",
                   static_cast<int>(m_id));
        return;
    }
    action->setActor(this);
    m_actions->addAction(action);
}

void ActorBase::clearActions() {
    if (!m_actions) return;
    m_actions->clearActions();
    m_actions->start();
}

bool ActorBase::hasActions() const {
    return m_actions && m_actions->getNumActions() > 0;
}

Matrix4<float> ActorBase::getOwnerToLocalMx() const {
    return getLocalToOwnerMx().inverted();
}

Matrix4<float> ActorBase::getLocalToWorldMx() const {
    Matrix4<float> m = getLocalToOwnerMx();
    for (const ActorBase* owner = m_owner; owner; owner = owner->m_owner)
        m = owner->getLocalToOwnerMx() * m;
    return m;
}

Matrix4<float> ActorBase::getWorldToLocalMx() const {
    return getLocalToWorldMx().inverted();
}

Matrix4<float> ActorBase::getOwnerToWorldMx() const {
    return m_owner ? m_owner->getLocalToWorldMx() : Matrix4<float>::createIdentity();
}

Matrix4<float> ActorBase::getWorldToOwnerMx() const {
    return getOwnerToWorldMx().inverted();
}

Vector3<float> ActorBase::getWorldLocation() const {
    return getOwnerToWorldMx() * location;
}

Vector3<float> ActorBase::getLocationFromWorldToLocal(const Vector3<float>& point) const {
    return getWorldToLocalMx() * point;
}

Vector3<float> ActorBase::getLocationFromWorldToOwner(const Vector3<float>& point) const {
    return getWorldToOwnerMx() * point;
}

// Asks for what ticking the actors a few slots after `index` in `owned`
// reads: the actor itself, then (once its lines have come) its action list
// and the actions made with the actor, which mostly sit between the two.
void ActorBase::prefetchSibling(const std::vector<ActorBase*>& owned, size_t index) {
    constexpr size_t kDistance = 4;
    if (index + 2 * kDistance < owned.size())
        if (const ActorBase* later = owned[index + 2 * kDistance]) {
            const char* p = reinterpret_cast<const char*>(later);
            for (size_t offset = 0; offset < sizeof(ActorBase); offset += 64)
                __builtin_prefetch(p + offset);
        }
    if (index + kDistance < owned.size())
        if (const ActorBase* soon = owned[index + kDistance]) {
            const char* from = reinterpret_cast<const char*>(soon) + sizeof(ActorBase);
            const char* to = reinterpret_cast<const char*>(soon->m_actions.get());
            if (to && to > from && to - from < 2048) {
                for (; from < to + 64; from += 64)
                    __builtin_prefetch(from);
            } else if (to) {
                __builtin_prefetch(to);
            }
        }
}

void ActorBase::tickAsOwned(float ownerStep, float dt) {
    m_ownerStep = ownerStep;
    tick(dt);
    m_ownerStep = std::numeric_limits<float>::quiet_NaN();
}

void ActorBase::tickTree(ActorBase* actor, float dt) {
    ActorWalkStorage storage;
    tickTree(actor, dt, storage);
}

void ActorBase::tickTree(ActorBase* actor, float dt, ActorWalkStorage& storage) {
    if (storage.m_inUse) {
        tickTree(actor, dt); // a walk started inside another one
        return;
    }
    if (!actor || actor->m_destroyed) return;
    const ActorWalkStorage::Use use(storage);
    const float scaled = dt * actor->delta_time_factor;
    actor->tickAsOwned(dt, scaled);

    // Explicit stack: deep trees cost heap, not call stack. Each level keeps
    // the count of slots read after its actor's tick; bounds are re-read
    // after every call out, and no reference into a list is held across one.
    std::vector<ActorWalkStorage::TickLevel>& levels = storage.m_tickLevels;
    levels.clear();
    levels.push_back({actor, scaled, 0, actor->m_owned.size()});
    while (!levels.empty()) {
        ActorWalkStorage::TickLevel& level = levels.back();
        if (level.index >= level.count || level.index >= level.actor->m_owned.size()) {
            levels.pop_back();
            continue;
        }
        prefetchSibling(level.actor->m_owned, level.index);
        ActorBase* child = level.actor->m_owned[level.index++];
        if (!child || child->m_destroyed) continue;
        const float childDt = child->delta_time_factor * level.dt;
        child->tickAsOwned(level.dt, childDt);
        // A child without owned actors has no level to walk.
        if (!child->m_owned.empty()) levels.push_back({child, childDt, 0, child->m_owned.size()});
    }
}

void ActorBase::removeDestroyedOwned(ActorBase* actor) {
    ActorWalkStorage storage;
    removeDestroyedOwned(actor, storage);
}

void ActorBase::removeDestroyedOwned(ActorBase* actor, ActorWalkStorage& storage) {
    if (storage.m_inUse) {
        removeDestroyedOwned(actor); // a walk started inside another one
        return;
    }
    if (!actor) return;
    const ActorWalkStorage::Use use(storage);
    // Each list is compacted in one stable pass (survivors keep their order)
    // before anything is deleted; then the destroyed actors go with their
    // subtrees, and the survivors' lists are visited in list order.
    std::vector<ActorBase*>& pending = storage.m_pending;
    std::vector<ActorBase*>& doomed = storage.m_doomed;
    pending.assign(1, actor);
    doomed.clear();
    while (!pending.empty()) {
        ActorBase* owner = pending.back();
        pending.pop_back();
        auto& slots = owner->m_owned;
        size_t kept = 0;
        for (ActorBase* child : slots) {
            if (!child) continue;
            if (child->m_destroyed) {
                doomed.push_back(child);
                continue;
            }
            slots[kept++] = child;
        }
        slots.resize(kept);
        for (ActorBase* child : doomed) {
            child->m_owner = nullptr;
            deleteOwnedTree(child);
            delete child;
        }
        doomed.clear();
        // Reversed, so that the first survivor is visited first.
        pending.insert(pending.end(), owner->m_owned.rbegin(), owner->m_owned.rend());
    }
}

void ActorBase::deleteOwnedTree(ActorBase* actor) {
    if (!actor) return;
    std::vector<WalkFrame> levels{{actor, 0}};
    while (!levels.empty()) {
        WalkFrame& level = levels.back();
        if (level.index < level.actor->m_owned.size()) {
            if (ActorBase* child = level.actor->m_owned[level.index++])
                levels.push_back({child, 0});
            continue;
        }
        ActorBase* done = level.actor;
        done->m_owned.clear();
        levels.pop_back();
        if (!levels.empty()) {
            done->m_owner = nullptr; // its owner's list is emptied when the owner is done
            delete done;
        }
    }
}

void ActorBase::addOwned(ActorBase* actor) {
    if (!actor) return;
    m_owned.push_back(actor);
    ++g_purgeableChanges;
}

bool ActorBase::ownsAny() const {
    for (const ActorBase* owned : m_owned)
        if (owned) return true;
    return false;
}

bool ActorBase::isSelfOrOwner(const ActorBase* actor) const {
    for (const ActorBase* a = this; a; a = a->m_owner)
        if (a == actor) return true;
    return false;
}

} // namespace engine
