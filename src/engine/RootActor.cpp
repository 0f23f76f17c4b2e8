/*
 * Holds only the ZV_DEFINE_CLASS entry, pairing RootActor with base ActorBase under the name
 * "RootActor".
 */
#include "engine/RootActor.h"

namespace engine {

ZV_DEFINE_CLASS(RootActor, ActorBase, "RootActor")

} // namespace engine
