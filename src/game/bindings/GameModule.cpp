#include "game/bindings/GameModule.h"

#include <luabind/get_main_thread.hpp>
#include <luabind/luabind.hpp>

#include "game/GameEvent.h"
#include "game/MainGame.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameActorBindings.h"
#include "game/bindings/GameContextBindings.h"
#include "game/bindings/ImageManagerBindings.h"
#include "game/bindings/UserDataBindings.h"
#include "script/BindClass.h"
#include "script/InstanceOperators.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"
#include "script/bindings/MetamethodGuards.h"
#include "script/evt/Event.h"

namespace zv {

namespace {

// Whether the game classes of the current state were registered.
bool g_bound = false;

// The game module's registration, checked: luabind::get_main_thread throws
// on a state the binding library was not opened on (registering into one
// would crash).
void registerGameModule(lua_State* L) {
    luabind::get_main_thread(L);
    bindGameModule(L);
}

// The "onLuaStartup" subscriber: binds the state that was just started.
void bindStartedState(void* /*user*/, void* /*payload*/) {
    g_bound = lua::state && bindGameModuleChecked(lua::state);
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
    lua::guardConstructors(L);
    lua::guardMetamethods(L);
}

bool bindGameModuleChecked(lua_State* L) {
    return L && lua::registerProtected(L, registerGameModule, "zv::bindGameModule");
}

bool gameModuleBound() {
    return g_bound && lua::state;
}

void installGameModuleBinder() {
    static const evt::ScopedSubscription subscription(
        "onLuaStartup", evt::makeCallback(&bindStartedState, nullptr));
}

} // namespace zv
