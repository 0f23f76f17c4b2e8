#pragma once
// Deletion put off until no walk or hook can be using the object.
//
// Scripts own some engine objects (an actor tree a script made and never
// handed to the engine, a texture instance). The script layer learns that
// such an object must die in its collector, which can run at any allocation:
// inside a hook that the engine called from the middle of a walk over the
// very tree the object heads. So it never deletes there; it hands the object
// to this queue.
//
// Rules:
// - Nothing queued is deleted while native code may hold pointers into it:
//   while the engine walks its objects or calls out (a Scope is open: the
//   frame step, every call into a script) and while any native code called
//   from a script runs (a binding, whose allocations run the collector).
//   Deletion happens only at the points where control is back in the host:
//   the end of the frame step, the end of a chunk the host runs, the close
//   of the state.
// - deleteLater(object, anchor, release): queues the object; it never
//   deletes anything itself (it is called from the collector, which may run
//   inside any binding).
// - flush(): when no Scope is open, calls `release` for every queued object
//   that is still alive (the queue holds it weakly: anything may delete it
//   first), with a Scope open, so what those deletions queue in turn waits
//   for the same flush; it returns when the queue is empty. Busy: nothing
//   happens. Only the host's own entries call it (see above), never code
//   that a script called.
// - `release` decides again whether the object still has to go (something
//   may have taken it over since it was queued) and deletes it.
//
// Single-threaded, like the rest of the engine.

#include <cstddef>

#include "engine/WeakRef.h"

namespace engine {

class class_base;

class DeferredDeletion {
public:
    // Called for a queued object that is still alive at the flush.
    using Release = void (*)(class_base* object);

    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Queues `object`, whose weak-reference block is `anchor` (null: nothing
    // is queued). Deletes nothing.
    static void deleteLater(class_base* object, Anchored::AnchorRef anchor,
                            Release release);
    // See the rules above.
    static void flush();
    // True while a Scope is open.
    static bool isBusy();
    // Objects queued and not yet released.
    static std::size_t pending();
};

} // namespace engine
