#include "engine/actions/ContainerAction.h"

#include <algorithm>
#include <utility>

#include "engine/DebugLog.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ContainerAction, Action, "ContainerAction")

// Scenes hold several containers per actor: the fields are ordered so that
// one takes 64 bytes of the block pool.
static_assert(sizeof(ContainerAction) <= 64, "a container grew past 64 bytes");

namespace {

// The children clearActions detached during an update, per container;
// deleted when that container's outermost update returns (or with it).
using Graveyards = std::vector<std::pair<const ContainerAction*, std::vector<Action*>>>;

Graveyards& graveyards() {
    static auto* all = new Graveyards();
    return *all;
}

} // namespace

ContainerAction::~ContainerAction() {
    releaseAnchor();
    Children children;
    children.swap(m_children);
    for (Action* child : children) {
        child->m_owner = nullptr;
        delete child;
    }
    deleteGraveyard();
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
    ++m_generation;
    Children children;
    children.swap(m_children);
    m_nesting = 1;
    for (Action* child : children) {
        if (m_updating > 0) {
            // The child (or one below it) may be running right now: keep it
            // owned, never update it again, delete it once the update returns.
            discard(child);
            Graveyards& all = graveyards();
            auto mine = std::find_if(all.begin(), all.end(),
                                     [this](const auto& entry) { return entry.first == this; });
            if (mine == all.end()) {
                all.emplace_back(this, std::vector<Action*>());
                mine = all.end() - 1;
                s_graveyards = all.size();
            }
            mine->second.push_back(child);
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

void ContainerAction::deleteGraveyard() {
    if (s_graveyards == 0) return;
    Graveyards& all = graveyards();
    auto mine = std::find_if(all.begin(), all.end(),
                             [this](const auto& entry) { return entry.first == this; });
    if (mine == all.end()) return;
    // Taken out first: deleting these may delete containers with their own.
    const std::vector<Action*> graveyard = std::move(mine->second);
    all.erase(mine);
    s_graveyards = all.size();
    for (Action* action : graveyard) {
        action->m_owner = nullptr;
        delete action;
    }
}

} // namespace engine::actions
