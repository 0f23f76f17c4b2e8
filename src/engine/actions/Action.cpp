/*
 * Base action behaviour: pool storage, the weak actor reference, and default start, stop, update
 * and isDone.
 */
#include "engine/actions/Action.h"

#include "engine/ActorBase.h"
#include "engine/BlockPool.h"

namespace engine::actions {

ZV_DEFINE_CLASS(Action, class_base, "Action")

void* Action::operator new(size_t size) {
    return BlockPool::allocateShared(size);
}

void Action::operator delete(void* block, size_t size) {
    BlockPool::releaseShared(block, size);
}

Action::~Action() {
    // This runs before the members and the class_base part are destroyed; the later call from
    // ~Anchored finds s_released and does nothing.
    releaseAnchor();
}

void Action::setActor(ActorBase* actor) {
    m_actor.reset(actor);
}

bool Action::isDone() const {
    return true;
}

void Action::start() {
    m_active = true;
}

void Action::update(float) {}

void Action::stop() {
    m_active = false;
}

Action::WalkStep Action::updateForWalk(float dt) {
    update(dt);
    return WalkStep::AskIsDone;
}

} // namespace engine::actions
