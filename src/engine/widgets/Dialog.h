#pragma once
// A window that can be modal: a Dialog spawned under a Dialog that has no
// active dialog becomes its owner's active dialog, and from then on the
// owner hands all its input to it (the owner's own hit test, script hook
// and other children get nothing) until the active dialog is destroyed.

#include "engine/WeakRef.h"
#include "engine/widgets/Window.h"

namespace engine {

class Dialog : public Window {
    ZV_DECLARE_CLASS()
public:
    // The window's initialize, then no active dialog.
    void initialize() override;
    // The sprite's created (script "created", sprite mesh), then the modal
    // hand-over: when the owner is a Dialog without an active dialog, the
    // owner leaves its hover state (hovering false, its on_exit called if it
    // was hovering) and this dialog becomes its active dialog.
    void created() override;
    // Gives the owner's input back (when the owner is a Dialog whose active
    // dialog is this one), then the actor's destroy.
    void destroy() override;

    // The active dialog when it still takes this dialog's input: alive, not
    // destroyed and still owned by this dialog; null otherwise (a dialog
    // that was re-owned elsewhere no longer counts).
    Dialog* getActiveDialog() const;

    // The child dialog given this dialog's input; not owned (it belongs to
    // the actor tree). Reads null once that dialog is deleted.
    WeakRef<Dialog> active_dialog;

protected:
    // Nothing when destroyed or `events` is empty. With an active dialog:
    // that dialog is visited instead, with owner step delta_time_factor * dt
    // (this dialog's hit test, script hook and other children get nothing).
    // Otherwise the window's visit.
    void visitInput(WindowInputWalk& walk, input::InputEventSet& events, float dt) override;
};

} // namespace engine
