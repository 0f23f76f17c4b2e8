/*
 * Holds the single game-event object, built on the first call from its named-events table entry.
 */
#include "game/GameEvent.h"

#include "script/evt/NamedEvents.h"

namespace zv {

evt::Event<GameContext>& onGameEvent() {
    static evt::Event<GameContext> event(evt::kNamedEvents[evt::kOnGameEvent].name,
                                         evt::kNamedEvents[evt::kOnGameEvent].description);
    return event;
}

} // namespace zv
