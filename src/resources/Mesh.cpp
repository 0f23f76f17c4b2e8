/*
 * Registers Mesh's class info and releases its anchor on destruction.
 */
#include "resources/Mesh.h"

namespace engine {

ZV_DEFINE_CLASS(Mesh, class_base, "Mesh")

Mesh::~Mesh() {
    releaseAnchor();
}

} // namespace engine
