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
// process; installing twice changes nothing.

extern "C" {
#include <lua.h>
}

namespace zv {

void bindGameModule(lua_State* L);

void installGameModuleBinder();

} // namespace zv
