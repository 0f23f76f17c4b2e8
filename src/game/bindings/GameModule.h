#pragma once
// The game layer's script classes. bindGameModule registers, into `L`, the
// engine module first (the game classes derive from its classes), then in
// the global namespace, in this order:
//   ImageManager     the collision test's image cache (ImageManagerBindings.h)
//   ZorvexEngine     base Engine; no constructor; the casts only
//   MainGame         base Game; MainGame() (owned by the script until
//                    pushed); property paused (bool); the casts
//   CollidableActor, Walls, Ticker   (GameActorBindings.h)
//   GameContext      (GameContextBindings.h)
// then evt.GameContextEvent, the global onGameEvent, and last UserData, the
// player's record (UserDataBindings.h).
//
// installGameModuleBinder subscribes a binder to "onLuaStartup", so that
// every state lua::initialize starts (a restarted one too) gets these
// classes before any game script runs. The subscription lasts for the
// process; installing twice changes nothing. A registration that fails is
// written to stderr, and gameModuleBound() then says the state is unusable
// (the host does not start its game on it).

extern "C" {
#include <lua.h>
}

namespace zv {

// Throws (or raises a Lua error) when a class cannot be registered.
void bindGameModule(lua_State* L);
// bindGameModule in a protected call: false, with the reason written to
// stderr, when anything could not be registered.
bool bindGameModuleChecked(lua_State* L);

void installGameModuleBinder();
// True when the current Lua state has the game classes (the binder
// registered them all when it started).
bool gameModuleBound();

} // namespace zv
