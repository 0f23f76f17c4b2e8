#include "game/bindings/GameModule.h"

#include <exception>

#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "game/GameEvent.h"
#include "game/MainGame.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameActorBindings.h"
#include "game/bindings/GameContextBindings.h"
#include "game/bindings/ImageManagerBindings.h"
#include "game/bindings/UserDataBindings.h"
#include "script/BindClass.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"
#include "script/evt/Event.h"

namespace zv {

namespace {

// The "onLuaStartup" subscriber: binds the state that was just started.
void bindStartedState(void* /*user*/, void* /*payload*/) {
    if (!lua::state) return;
    try {
        bindGameModule(lua::state);
    } catch (const std::exception& error) {
        dbg::print("bindGameModule - %s", error.what());
    }
}

} // namespace

void bindGameModule(lua_State* L) {
    if (!L) return;
    lua::bindEngineModule(L);
    onGameEvent(); // claims the name before any script can
    luabind::module(
        L)[bindImageManager(), lua::bindClass<ZorvexEngine, engine::Engine>("ZorvexEngine"),
           lua::bindClass<MainGame, engine::Game>("MainGame")
               .def(luabind::constructor<>())
               .def_readwrite("paused", &MainGame::paused),
           bindCollidableActor(), bindWalls(), bindTicker(), bindGameContext()];
    bindGameContextEvent(L);
    luabind::module(L)[bindUserData()];
}

void installGameModuleBinder() {
    static const evt::ScopedSubscription subscription(
        "onLuaStartup", evt::makeCallback(&bindStartedState, nullptr));
}

} // namespace zv
