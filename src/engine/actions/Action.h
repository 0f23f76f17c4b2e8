#pragma once
// Base of every action: a timed behaviour that works on one actor and is
// updated with the actor's time step until it reports that it is done.
//
// Ownership: an action belongs to at most one container (an actor's action
// list is a SequenceAction, so actors own actions through it too). The owner
// deletes it; nothing else does. The actor is a weak reference: an action
// never deletes or keeps alive an actor, and reads null once it is deleted.
//
// Life: created (no actor, inactive); adopted (getOwner set, actor set by
// setActor); started by its container; updated until isDone; stopped only
// through its container; deleted by its owner.

#include <cstddef>
#include <cstdint>

#include "engine/ActorBase.h"
#include "engine/ClassInfo.h"
#include "engine/WeakRef.h"

namespace engine {

class ActorBase;

namespace actions {

class ContainerAction;

class Action : public class_base, public Anchored {
    ZV_DECLARE_CLASS()
public:
    Action() = default;
    ~Action() override;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Actions come from the engine's block pool (BlockPool.h): the actions
    // one actor runs are mostly made together, and so sit together for the
    // walk that updates them every frame.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // Sets the actor the action works on (null: none).
    virtual void setActor(ActorBase* actor);
    // Base: true.
    virtual bool isDone() const;
    // Base: active = true.
    virtual void start();
    // One step of `dt` seconds: the actor's scaled step (0 while the scene is
    // paused; scripts' time factors may make it negative). Base: nothing.
    virtual void update(float dt);
    // Base: active = false.
    virtual void stop();

    // The actor, or null when none was set or it has been deleted since.
    ActorBase* getActor() const { return m_actor.get(); }
    // Started and not stopped since.
    bool isActive() const { return m_active; }

    // The container that owns the action (null: not adopted). An action that
    // was cleared out of a running container keeps its owner until it is
    // deleted, so it cannot be adopted twice in the meantime.
    ContainerAction* getOwner() const { return m_owner; }
    // True once the action has been cleared out of its owner while an update
    // was running; it is deleted as soon as that update returns and is never
    // updated again.
    bool isDiscarded() const { return m_discarded; }

protected:
    void setActive(bool active) { m_active = active; }

    // What a container's walk learns from one update of a child.
    enum class WalkStep : uint8_t { Running, Done, AskIsDone };
    // One update as a container's walk makes it, with the answer isDone
    // gives right after it where the action knows that answer as a plain read
    // of its own state (the common actions answer here, with both calls
    // inlined). Base: update, then AskIsDone: the walk calls isDone itself
    // once it has checked that it is still intact, so an action whose isDone
    // does more than read never has it called by a walk that was cut short.
    virtual WalkStep updateForWalk(float dt);
    static WalkStep walkStepOf(bool done) { return done ? WalkStep::Done : WalkStep::Running; }

private:
    friend class ContainerAction;

    WeakRef<ActorBase> m_actor;
    ContainerAction* m_owner = nullptr;
    bool m_active = false;
    bool m_discarded = false;
};

} // namespace actions
} // namespace engine
