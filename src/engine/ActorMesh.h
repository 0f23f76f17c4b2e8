#pragma once
// What an actor draws: the engine's view of a mesh. The resources layer's
// Mesh derives from it. Meshes are shared (the mesh cache and the actors
// showing one hold it); a dynamic mesh is shown by one actor at a time.

#include "engine/ClassInfo.h"

namespace engine {

class ActorMesh : public class_base {
public:
    // True for meshes filled at run time, which the mesh cache hands back
    // when the actor showing one lets go of it.
    virtual bool isDynamic() const { return false; }
};

} // namespace engine
