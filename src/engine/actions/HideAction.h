#pragma once
// Hides or shows its actor when its time is up, through the actor's
// `hidden` setter (showing also clears `hidden_recursive`).

#include "engine/actions/TimedAction.h"

namespace engine::actions {

class HideAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    HideAction(float duration, bool hidden) : TimedAction(duration), m_hidden(hidden) {}

    // The value the actor's `hidden` receives.
    bool getHidden() const { return m_hidden; }

protected:
    void onTimeUp(ActorBase& actor) override;

private:
    bool m_hidden;
};

} // namespace engine::actions
