/*
 * Erases eaten events in place, continuing from the iterator that erase returns so the loop never
 * uses an erased position.
 */
#include "engine/input/InputEventSet.h"

namespace engine::input {

void eraseEatenEvents(InputEventSet& set) {
    for (auto it = set.begin(); it != set.end();) {
        if ((*it)->eaten)
            it = set.erase(it);
        else
            ++it;
    }
}

} // namespace engine::input
