#pragma once
// The game-event channel: the process-wide event "onGameEvent" ("An event
// fired from the lua game(s).") whose payload is a zv::GameContext. Scripts
// publish on it (the global onGameEvent); the host subscribes once and acts
// on the context's message. Native subscribers get a `const GameContext*`
// that is valid only during the call and may be null (a script published
// nil). Every Lua subscriber gets its own copy of the context (see the
// bindings). Nothing in native code publishes.
//
// Subscribing from native code:
//   zv::onGameEvent().subscribe(evt::makeCallback(this, &Shell::onGameEvent));
// with `void Shell::onGameEvent(const zv::GameContext* context)`.

#include "game/GameContext.h"
#include "script/evt/Event.h"

namespace zv {

// The event object, made on first use (the binder and the host both reach it
// through here, so it claims the name before any script can) and destroyed
// at exit.
evt::Event<GameContext>& onGameEvent();

} // namespace zv
