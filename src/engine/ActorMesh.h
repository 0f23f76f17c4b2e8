#pragma once
// What an actor draws: the engine's view of a mesh. The resources layer's
// Mesh derives from it. Meshes are shared (the mesh cache and the actors
// showing one hold it); a dynamic mesh is shown by one actor at a time.

#include "engine/ClassInfo.h"
#include "engine/WeakRef.h"

namespace engine {

class ActorBase;

class ActorMesh : public class_base {
public:
    // True for meshes filled at run time, which the mesh cache hands back
    // when the actor showing one lets go of it.
    virtual bool isDynamic() const { return false; }

    // The actor that shows this dynamic mesh now; reads null when none does
    // (or once that actor is deleted). Static meshes never record one. Kept
    // by ActorBase::setMesh: giving the mesh to another actor takes it away
    // from this one.
    const WeakRef<ActorBase>& shownBy() const { return m_shownBy; }

private:
    friend class ActorBase;
    WeakRef<ActorBase> m_shownBy;
};

} // namespace engine
