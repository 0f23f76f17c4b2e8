/*
 * Only defines the class entry; the sequence's whole behaviour is inline in its header.
 */
#include "engine/actions/SequenceAction.h"

namespace engine::actions {

ZV_DEFINE_CLASS(SequenceAction, ContainerAction, "SequenceAction")

} // namespace engine::actions
