/*
 * Keeps a never-destroyed queue of objects, each with its weak anchor and release function, plus a
 * depth count of open Scopes. Flush runs only at depth zero and opens its own Scope while it
 * releases.
 */
#include "engine/DeferredDeletion.h"

#include <utility>
#include <vector>

namespace engine {

namespace {

struct Entry {
    class_base* object;
    Anchored::AnchorRef anchor;
    DeferredDeletion::Release release;
};

struct Queue {
    int depth = 0;
    std::vector<Entry> entries;
};

// Never destroyed: objects may be queued while static destruction runs.
Queue& queue() {
    static Queue* instance = new Queue();
    return *instance;
}

} // namespace

DeferredDeletion::Scope::Scope() { ++queue().depth; }

DeferredDeletion::Scope::~Scope() { --queue().depth; }

void DeferredDeletion::deleteLater(class_base* object, Anchored::AnchorRef anchor,
                                   Release release) {
    if (!object || !anchor || !release) return;
    queue().entries.push_back({object, std::move(anchor), release});
}

void DeferredDeletion::flush() {
    Queue& q = queue();
    if (q.depth > 0) return;
    const Scope busy;
    while (!q.entries.empty()) {
        std::vector<Entry> batch;
        // Swapping out the batch lets releases queue more entries, which the outer loop takes in
        // its next round.
        batch.swap(q.entries);
        for (const Entry& entry : batch)
            if (entry.anchor->target) entry.release(entry.object);
    }
}

bool DeferredDeletion::isBusy() { return queue().depth > 0; }

std::size_t DeferredDeletion::pending() { return queue().entries.size(); }

} // namespace engine
