#include "engine/actions/ContainerAction.h"

#include <algorithm>
#include <utility>

#include "engine/DebugLog.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ContainerAction, Action, "ContainerAction")

// Scenes hold several containers per actor: the fields are ordered so that
// one takes 64 bytes of the block pool.
static_assert(sizeof(ContainerAction) <= 64, "a container grew past 64 bytes");

ContainerAction::~ContainerAction() {
    releaseAnchor();
    Children children;
    children.swap(m_children);
    for (Action* child : children) {
        child->m_owner = nullptr;
        delete child;
    }
    // Deleted during its own update (nothing in the engine does that): what
    // that update kept goes now.
    if (m_update) {
        std::vector<Action*> cleared = std::move(m_update->m_cleared);
        m_update->m_cleared.clear();
        deleteCleared(cleared);
    }
    ContainerAction::stop();
}

void ContainerAction::setActor(ActorBase* actor) {
    Action::setActor(actor);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->setActor(actor);
}

void ContainerAction::start() {
    Action::start();
    m_index = 0;
}

void ContainerAction::stop() {
    Action::stop();
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->stop();
}

void ContainerAction::clearActions() {
    if (m_update) ++m_update->m_clears;
    Children children;
    children.swap(m_children);
    m_nesting = 1;
    for (Action* child : children) {
        if (m_update) {
            // The child (or one below it) may be running right now: keep it
            // owned, never update it again, delete it once the update returns.
            discard(child);
            m_update->m_cleared.push_back(child);
        } else {
            child->m_owner = nullptr;
            delete child;
        }
    }
    stop();
}

bool ContainerAction::addAction(Action* action) {
    if (!action) return false;
    if (const char* reason = refusal(action)) {
        dbg::print("ContainerAction::addAction: refused: %s", reason);
        return false;
    }
    if (action->m_owner == this) return true;
    m_children.push_back(action);
    action->m_owner = this;
    // Raise the nesting recorded on the way up (kept as an upper bound).
    int32_t level = nestingOf(action) + 1;
    for (ContainerAction* c = this; c && c->m_nesting < level; c = c->getOwner(), ++level)
        c->m_nesting = static_cast<int16_t>(level); // at most kMaxNesting (refusal)
    return true;
}

bool ContainerAction::canAdopt(const Action* action) const {
    return action && !refusal(action);
}

Action* ContainerAction::getAction(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_children.size()) return nullptr;
    return m_children[static_cast<size_t>(i)];
}

const char* ContainerAction::refusal(const Action* action) const {
    if (action->m_discarded) return "the action was cleared out of a running container";
    if (action->m_owner == this) return nullptr;
    if (action->m_owner) return "the action already has an owner";
    int32_t depth = 0;
    for (const ContainerAction* c = this; c; c = c->getOwner(), ++depth)
        if (c == action) return "a container cannot hold itself or one of its owners";
    if (depth + nestingOf(action) > kMaxNesting) return "containers nested too deeply";
    return nullptr;
}

int32_t ContainerAction::nestingOf(const Action* action) {
    const auto* container = kindCast<ContainerAction>(action);
    return container ? container->m_nesting : 0;
}

void ContainerAction::discard(Action* action) {
    action->m_discarded = true;
    if (auto* container = kindCast<ContainerAction>(action)) {
        for (Action* child : container->m_children)
            discard(child);
    }
}

void ContainerAction::deleteCleared(std::vector<Action*>& cleared) {
    // Taken out first: deleting these may delete containers with their own.
    const std::vector<Action*> doomed = std::move(cleared);
    cleared.clear();
    for (Action* action : doomed) {
        action->m_owner = nullptr;
        delete action;
    }
}

} // namespace engine::actions
