/*
 * Keeps a weak link from a dialog to its active child dialog. created sets the link and destroy
 * clears it. visitInput reads it through getActiveDialog and, while it is set, hands the whole
 * input visit to that child.
 */
#include "engine/widgets/Dialog.h"

#include "engine/widgets/WindowInputWalk.h"

namespace engine {

ZV_DEFINE_CLASS(Dialog, Window, "Dialog")

void Dialog::initialize() {
    Window::initialize();
    active_dialog.reset();
}

void Dialog::created() {
    SpriteActor::created();
    Dialog* owner = kindCast<Dialog>(getOwner());
    // Only the first child dialog of an owner becomes modal; a second one spawned while the first
    // is still active stays an ordinary child.
    if (!owner || owner->getActiveDialog()) return;
    if (owner->hovering) {
        owner->hovering = false;
        const WeakRef<Dialog> self(this);
        const WeakRef<Dialog> ownerRef(owner);
        owner->onExit();
        // The callback may have deleted either dialog or moved this one.
        if (!self || !ownerRef || getOwner() != owner || owner->getActiveDialog()) return;
    }
    owner->active_dialog.reset(this);
}

void Dialog::destroy() {
    if (Dialog* owner = kindCast<Dialog>(getOwner()))
        if (owner->active_dialog.get() == this) owner->active_dialog.reset();
    ActorBase::destroy();
}

void Dialog::visitInput(WindowInputWalk& walk, input::InputEventSet& events, float dt) {
    if (isDestroyed() || events.empty()) return;
    if (Dialog* active = getActiveDialog()) {
        // The owner step is scaled here as this dialog's own visit would scale it for its
        // children.
        walk.handOver(*this, *active, delta_time_factor * dt);
        return;
    }
    Window::visitInput(walk, events, dt);
}

Dialog* Dialog::getActiveDialog() const {
    Dialog* active = active_dialog.get();
    if (!active || active->isDestroyed() || active->getOwner() != this) return nullptr;
    return active;
}

} // namespace engine
