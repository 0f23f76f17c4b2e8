// Cost of one call from native code into a script hook: lua::callMember of a
// trivial "tick" (lookup, arguments, protected call), against a bare
// lua_pcall of the same function as the floor. The hooks are held through a
// registry reference, and, in ...KeptByItsActor, by the script value of the
// actor they were given to (`actor.lua = hooks`).

#include <benchmark/benchmark.h>

extern "C" {
#include <lua.h>
}
#include <luabind/luabind.hpp>

#include "engine/ActorBase.h"
#include "script/BindClass.h"
#include "script/LuaCalls.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/bindings/ScriptValueProperty.h"

namespace {

engine::ScriptValue startWithHooks() {
    lua::initialize(false, nullptr, "scripts");
    luabind::module(lua::state)[luabind::class_<engine::class_base>("class_base"),
                                lua::bindClass<engine::ActorBase, engine::class_base>("ActorBase")];
    lua::doString("hooks = {} function hooks:tick(actor, dt) end");
    lua_getglobal(lua::state, "hooks");
    engine::ScriptValue hooks = lua::makeValue(lua::state, -1);
    lua_pop(lua::state, 1);
    return hooks;
}

void BM_CallMemberTickWithNumber(benchmark::State& state) {
    const engine::ScriptValue hooks = startWithHooks();
    for (auto _ : state)
        benchmark::DoNotOptimize(lua::callMember(hooks, "tick", 0.016f));
    lua::shutdown();
}
BENCHMARK(BM_CallMemberTickWithNumber);

void BM_CallMemberTickWithNumberKeptByItsActor(benchmark::State& state) {
    lua::initialize(false, nullptr, "scripts");
    using engine::ActorBase;
    luabind::module(lua::state)[luabind::class_<engine::class_base>("class_base"),
                                lua::bindClass<ActorBase, engine::class_base>("ActorBase")
                                    .def(luabind::constructor<>())
                                    .property("lua", &lua::getScriptValue<ActorBase>,
                                              &lua::setScriptValue<ActorBase>)];
    lua::doString("hooks = {} function hooks:tick(actor, dt) end\n"
                  "actor = ActorBase() actor.lua = hooks");
    const engine::ScriptValue hooks =
        luabind::object_cast<ActorBase*>(luabind::globals(lua::state)["actor"])->lua;
    for (auto _ : state)
        benchmark::DoNotOptimize(lua::callMember(hooks, "tick", 0.016f));
    lua::shutdown();
}
BENCHMARK(BM_CallMemberTickWithNumberKeptByItsActor);

void BM_CallMemberTickWithActor(benchmark::State& state) {
    const engine::ScriptValue hooks = startWithHooks();
    engine::ActorBase actor;
    for (auto _ : state)
        benchmark::DoNotOptimize(lua::callMember(hooks, "tick", &actor, 0.016f));
    lua::shutdown();
}
BENCHMARK(BM_CallMemberTickWithActor);

// The floor: the function already found, one number argument, plain lua_pcall.
void BM_BarePcallOfTick(benchmark::State& state) {
    const engine::ScriptValue hooks = startWithHooks();
    lua_State* L = lua::state;
    for (auto _ : state) {
        lua_getglobal(L, "hooks");
        lua_getfield(L, -1, "tick");
        lua_insert(L, -2);
        lua_pushnumber(L, 0.016f);
        benchmark::DoNotOptimize(lua_pcall(L, 2, 0, 0));
    }
    lua::shutdown();
}
BENCHMARK(BM_BarePcallOfTick);

} // namespace

BENCHMARK_MAIN();
