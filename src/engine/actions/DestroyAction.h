#pragma once
// Destroys its actor when its time is up (the actor's destroy: marks it and
// its subtree, runs the hooks; the game's purge deletes it later). The rest
// of the list keeps running in the same update.

#include "engine/actions/TimedAction.h"

namespace engine::actions {

class DestroyAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    explicit DestroyAction(float duration) : TimedAction(duration) {}

protected:
    void onTimeUp(ActorBase& actor) override;
};

} // namespace engine::actions
