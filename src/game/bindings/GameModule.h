#pragma once
// The game layer's script classes. bindGameModule registers, into the global
// table of `L`, the engine module first (the game classes derive from its
// classes), then:
//   ZorvexEngine  base Engine; no constructor; ZorvexEngine.fast_cast and
//                 ZorvexEngine.exact_cast only
//   MainGame      base Game; MainGame() (owned by the script until pushed);
//                 property paused (bool); the casts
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
