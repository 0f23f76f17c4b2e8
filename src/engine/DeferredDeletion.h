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
// - A Scope is open while engine code may hold pointers into objects across
//   a call out: for the whole frame step and around every call into a
//   script. Scopes nest; the queue is busy while any is open.
// - deleteLater(object, anchor, release): queues the object; when the queue
//   is not busy, it is flushed at once.
// - flush(): when not busy, calls `release` for every queued object that is
//   still alive (the queue holds it weakly: anything may delete it first),
//   with a Scope open, so what those deletions queue in turn waits for the
//   same flush; it returns when the queue is empty. Busy: nothing happens.
//   The frame step flushes once its own scope has closed; the script layer
//   flushes when it closes its state.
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
    // is queued); flushes when the queue is not busy.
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
