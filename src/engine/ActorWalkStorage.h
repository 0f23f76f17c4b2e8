#pragma once
// The working storage of the walks over an actor tree (ActorBase::tickTree
// and removeDestroyedOwned): the tick's stack of levels and the purge's two
// lists. Whoever walks a tree every frame keeps one (a game does), so that
// once it has grown to the tree a frame's walks allocate nothing. A walk that
// starts while another walk uses the storage (one started from a hook inside
// it) takes storage of its own for that walk. Main thread only.

#include <cstddef>
#include <vector>

namespace engine {

class ActorBase;

class ActorWalkStorage {
public:
    ActorWalkStorage() = default;
    ActorWalkStorage(const ActorWalkStorage&) = delete;
    ActorWalkStorage& operator=(const ActorWalkStorage&) = delete;

private:
    friend class ActorBase;

    // One level of the tick: an actor whose subtree is being ticked, its
    // step, the next slot of its list and the number of slots read after
    // its own tick.
    struct TickLevel {
        ActorBase* actor;
        float dt;
        size_t index;
        size_t count;
    };

    // Marks the storage in use for the lifetime of a walk.
    class Use {
    public:
        explicit Use(ActorWalkStorage& storage) : m_storage(storage) { m_storage.m_inUse = true; }
        ~Use() { m_storage.m_inUse = false; }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        ActorWalkStorage& m_storage;
    };

    std::vector<TickLevel> m_tickLevels;
    std::vector<ActorBase*> m_pending;
    std::vector<ActorBase*> m_doomed;
    bool m_inUse = false;
};

} // namespace engine
