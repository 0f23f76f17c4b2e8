#pragma once
// The engine's queue of input events and the type of every event set handed
// to an input stage: events ordered by id, that is by arrival, without
// duplicates. Lookups by id never dereference a stored pointer other than
// the ones compared, so an id that is no longer queued is simply not found.

#include <cstdint>
#include <set>

#include "engine/input/InputEvent.h"

namespace engine::input {

struct InputEventOrder {
    using is_transparent = void;
    bool operator()(const InputEvent* a, const InputEvent* b) const {
        return a->getId() < b->getId();
    }
    bool operator()(const InputEvent* a, int32_t id) const { return a->getId() < id; }
    bool operator()(int32_t id, const InputEvent* b) const { return id < b->getId(); }
};

using InputEventSet = std::set<InputEvent*, InputEventOrder>;

// Removes from `set` every event whose `eaten` flag is set; the events stay
// alive (they belong to the engine's queue).
void eraseEatenEvents(InputEventSet& set);

} // namespace engine::input
