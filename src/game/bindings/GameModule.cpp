#include "game/bindings/GameModule.h"

#include <cstdio>
#include <exception>
#include <string>

#include <luabind/get_main_thread.hpp>
#include <luabind/luabind.hpp>

#include "game/GameEvent.h"
#include "game/MainGame.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameActorBindings.h"
#include "game/bindings/GameContextBindings.h"
#include "game/bindings/ImageManagerBindings.h"
#include "game/bindings/UserDataBindings.h"
#include "script/InstanceOperators.h"
#include "script/BindClass.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"
#include "script/evt/Event.h"

namespace zv {

namespace {

// Whether the game classes of the current state were registered.
bool g_bound = false;

// Registers the game module inside a protected call: a registration that
// throws or raises becomes one Lua error with its reason.
int registerGameModule(lua_State* L) {
    {
        std::string failure;
        try {
            // Throws on a state the binding library was not opened on
            // (registering into one would crash).
            luabind::get_main_thread(L);
            bindGameModule(L);
            return 0;
        } catch (const luabind::error&) {
            failure = lua_isstring(L, -1) ? lua_tostring(L, -1) : "a registration failed";
        } catch (const std::exception& error) {
            failure = error.what();
        }
        lua_pushstring(L, failure.c_str());
    }
    return lua_error(L); // outside every C++ frame with live destructors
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
}

bool bindGameModuleChecked(lua_State* L) {
    if (!L) return false;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, registerGameModule);
    const bool registered = lua_pcall(L, 0, 0, 0) == 0;
    if (!registered) {
        const char* message = lua_tostring(L, -1);
        std::fprintf(stderr, "zv::bindGameModule: %s\n",
                     message ? message : "a registration failed");
    }
    lua_settop(L, top);
    return registered;
}

bool gameModuleBound() {
    return g_bound && lua::state;
}

void installGameModuleBinder() {
    static const evt::ScopedSubscription subscription(
        "onLuaStartup", evt::makeCallback(&bindStartedState, nullptr));
}

} // namespace zv
