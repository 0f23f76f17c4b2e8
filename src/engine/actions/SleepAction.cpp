/*
 * Only defines the class entry; TimedAction does all the counting down.
 */
#include "engine/actions/SleepAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(SleepAction, TimedAction, "SleepAction")

} // namespace engine::actions
