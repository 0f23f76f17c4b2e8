#pragma once
// Base of the actions that hold and run other actions (their children).
//
// A container owns its children: it deletes them when cleared or deleted.
// The children array never holds null, the same action twice, an action
// owned elsewhere, or the container itself or one of its ancestors.
//
// Re-entrancy: children run script callbacks, and a callback may clear this
// container (or an enclosing one) while its walk is in progress. Clearing
// during an update detaches the children at once (the container reads empty)
// and hands them to that update (the outermost UpdateScope of this
// container, on the stack), which deletes them when it returns. Walks go by
// index and re-check their bounds after every child call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ChildActions.h"

namespace engine::actions {

class ContainerAction : public Action {
    ZV_DECLARE_CLASS()
public:
    ContainerAction() = default;
    // Deletes every child in order (and anything cleared meanwhile), then stops.
    ~ContainerAction() override;

    // Sets the actor, then passes it to every child in order.
    void setActor(ActorBase* actor) override;
    // active = true, index = 0; starts no child.
    void start() override;
    // active = false, then stops every child in order.
    void stop() override;
    // Deletes every child in order (deferred while an update of this
    // container runs; see above), empties the array, then calls stop. The
    // index keeps its value until the next start.
    virtual void clearActions();

    // Appends `action` and takes ownership; neither sets its actor nor starts
    // it. Returns true when the action is (now or already) a child; adding a
    // child again changes nothing. Refused (false, nothing changes): null;
    // with a log line, an action owned by another container (or cleared out
    // of one and not yet deleted), this container or one of its owners, and
    // an action whose containers would nest deeper than kMaxNesting.
    bool addAction(Action* action);
    // True when addAction(action) would take or already holds `action`.
    // Callers that prepare an action before adding it (an actor sets the
    // action's actor) ask this first.
    bool canAdopt(const Action* action) const;

    // The deepest nesting of containers addAction accepts, counting every
    // container from the outermost one down to the innermost. Bounds the
    // recursion of updates and deletes.
    static constexpr int32_t kMaxNesting = 100;

    // The number of children (script property num_actions).
    int32_t getNumActions() const { return static_cast<int32_t>(m_children.size()); }
    // The child at `i`, or null when out of range.
    Action* getAction(int32_t i) const;
    // Position of the current child (sequence-like containers).
    uint32_t getIndex() const { return m_index; }

protected:
    // Marks an update of this container as running for its lifetime. The
    // outermost one counts the clears made meanwhile (walks compare the
    // count to notice one) and keeps the children they detached, which it
    // deletes when it ends.
    class UpdateScope {
    public:
        explicit UpdateScope(ContainerAction& container)
            : m_container(container), m_outermost(!container.m_update) {
            if (m_outermost) m_container.m_update = this;
        }
        ~UpdateScope() {
            if (!m_outermost) return;
            m_container.m_update = nullptr;
            if (!m_cleared.empty()) deleteCleared(m_cleared);
        }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        friend class ContainerAction;
        ContainerAction& m_container;
        const bool m_outermost;
        // Clears of the container during this update.
        uint32_t m_clears = 0;
        // The children those clears detached; allocated only by such a clear.
        std::vector<Action*> m_cleared;
    };

    // One walk over the children from index, as the sequence runs them:
    // start an inactive child, update it with the whole dt, stop at the first
    // child not done. Returns true when index reached the end of the array;
    // false when a child is still running or the walk was cut short (the
    // container was cleared or discarded during a child's update).
    bool walkSequence(float dt) {
        while (m_index < m_children.size()) {
            Action* child = m_children[m_index];
            const uint32_t clears = clearsDuringUpdate();
            if (!child->isActive()) child->start();
            const WalkStep step = child->updateForWalk(dt);
            if (clears != clearsDuringUpdate() || isDiscarded()) return false;
            if (step == WalkStep::Running || (step == WalkStep::AskIsDone && !child->isDone()))
                return false;
            ++m_index;
        }
        return true;
    }
    // Updates `child` (starting it first when `startFirst`) and reports whether
    // this container is still intact afterwards: not cleared and not
    // discarded by a callback during the call.
    bool runChild(Action* child, float dt, bool startFirst) {
        const uint32_t clears = clearsDuringUpdate();
        if (startFirst) child->start();
        child->update(dt);
        return clears == clearsDuringUpdate() && !isDiscarded();
    }
    // The clears of this container during its running update (0 outside one).
    uint32_t clearsDuringUpdate() const { return m_update ? m_update->m_clears : 0; }

    // The children's array comes from the pool too, beside the actions (a
    // single child is held in the list itself).
    using Children = ChildActions;

private:
    // Levels of containers from this one down (1 when it holds no container);
    // an upper bound once a clear shrank a subtree below this one. At most
    // kMaxNesting. First, so that it takes the bytes after Action's own.
    int16_t m_nesting = 1;

protected:
    uint32_t m_index = 0;
    Children m_children;

private:
    // Why `action` cannot be adopted, or null when it can (or is a child).
    const char* refusal(const Action* action) const;
    // Levels of containers in `action`'s subtree (0 for a plain action).
    static int32_t nestingOf(const Action* action);
    // Flags `action` and everything below it as cleared out.
    static void discard(Action* action);
    // Deletes children detached by clears during an update.
    static void deleteCleared(std::vector<Action*>& cleared);

    // The outermost running update of this container, or null.
    UpdateScope* m_update = nullptr;
};

} // namespace engine::actions
