#pragma once
// Waits for its duration (seconds) and does nothing else.

#include "engine/actions/TimedAction.h"

namespace engine::actions {

class SleepAction : public TimedAction {
    ZV_DECLARE_CLASS()
public:
    explicit SleepAction(float duration) : TimedAction(duration) {}
};

} // namespace engine::actions
