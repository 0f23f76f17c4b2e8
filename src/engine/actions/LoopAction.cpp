/*
 * Registers LoopAction's class info; its logic is defined inline in the header.
 */
#include "engine/actions/LoopAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(LoopAction, ContainerAction, "LoopAction")

} // namespace engine::actions
