// Cost of script access to engine objects through the checked holder
// (lua::ScriptPtr: every use checks that the object still exists) against
// luabind's plain raw-pointer holder on a class of the same shape, and the
// acceptance case: a script moving 10,000 actors by setting `location`
// every frame, against the same work done in C++; and making a v3f from
// numbers. A plain lua_CFunction call from a Lua loop is the floor; a C
// function returning a new userdata is the floor of whatever makes a new
// value (a v3f, a vector property read). The counter "per_op" is the time of
// one property access, one call, one v3f made or one actor moved.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <luabind/luabind.hpp>

#include "engine/ActorBase.h"
#include "script/LuaState.h"
#include "script/ScriptPtr.h"
#include "script/bindings/EngineModule.h"

namespace {

constexpr int kOpsPerRun = 1000;
constexpr int kActors = 10000;

// An actor's location property without the engine around it: polymorphic
// (as engine classes are), held by luabind as a plain pointer.
struct RawShape {
    virtual ~RawShape() = default;
    Vector3<float> location{0.0f, 0.0f, 0.0f};
};
Vector3<float> rawLocation(const RawShape& shape) {
    return shape.location;
}
void setRawLocation(RawShape& shape, const Vector3<float>& value) {
    shape.location = value;
}

int nothing(lua_State*) {
    return 0;
}

// A new userdata the size of a luabind instance, with an environment and a
// metatable (upvalues 1 and 2), as every new value a script gets is.
int newInstanceSized(lua_State* L) {
    lua_newuserdata(L, sizeof(luabind::detail::object_rep));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setfenv(L, -2);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setmetatable(L, -2);
    return 1;
}

const char* kLoops = R"lua(
function read_loop(object, n) for i = 1, n do local l = object.location end end
function write_loop(object, value, n) for i = 1, n do object.location = value end end
function call_loop(f, n) for i = 1, n do f(i) end end
function new_loop(f, n) for i = 1, n do local v = f(i) end end
function make_loop(n) for i = 1, n do local v = v3f(i, 2, 3) end end
function move_all(actors, t)
  for i = 1, #actors do actors[i].location = v3f(i, t, 0) end
end
)lua";

// A started state with the engine module, RawShape and the loops.
void start() {
    lua::initialize(false, nullptr, "scripts");
    lua::bindEngineModule(lua::state);
    luabind::module(lua::state)[luabind::class_<RawShape>("RawShape")
                                    .property("location", &rawLocation, &setRawLocation)];
    lua::doString(kLoops);
}

// Calls the global loop `name` with the values pushed by `push`, then n;
// a script error stops the benchmark.
template <class Push>
void runLoop(benchmark::State& state, const char* name, Push push, int n) {
    lua_State* L = lua::state;
    lua_getglobal(L, name);
    const int args = push(L);
    lua_pushinteger(L, n);
    if (lua_pcall(L, args + 1, 0, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

void perOp(benchmark::State& state, int opsPerIteration) {
    state.counters["per_op"] =
        benchmark::Counter(opsPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_LocationReadChecked(benchmark::State& state) {
    start();
    engine::ActorBase actor;
    for (auto _ : state)
        runLoop(
            state, "read_loop",
            [&](lua_State* L) {
                luabind::detail::convert_to_lua(L, &actor);
                return 1;
            },
            kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_LocationReadChecked);

void BM_LocationReadRawPointer(benchmark::State& state) {
    start();
    RawShape shape;
    for (auto _ : state)
        runLoop(
            state, "read_loop",
            [&](lua_State* L) {
                luabind::detail::convert_to_lua(L, &shape);
                return 1;
            },
            kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_LocationReadRawPointer);

void BM_LocationWriteChecked(benchmark::State& state) {
    start();
    engine::ActorBase actor;
    const Vector3<float> value(1.0f, 2.0f, 3.0f);
    for (auto _ : state)
        runLoop(
            state, "write_loop",
            [&](lua_State* L) {
                luabind::detail::convert_to_lua(L, &actor);
                luabind::detail::convert_to_lua(L, value);
                return 2;
            },
            kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_LocationWriteChecked);

void BM_LocationWriteRawPointer(benchmark::State& state) {
    start();
    RawShape shape;
    const Vector3<float> value(1.0f, 2.0f, 3.0f);
    for (auto _ : state)
        runLoop(
            state, "write_loop",
            [&](lua_State* L) {
                luabind::detail::convert_to_lua(L, &shape);
                luabind::detail::convert_to_lua(L, value);
                return 2;
            },
            kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_LocationWriteRawPointer);

// Pushing an engine object, as every hook call does with its object
// argument (the userdata is left to the collector).
void BM_PushChecked(benchmark::State& state) {
    start();
    engine::ActorBase actor;
    engine::class_base* object = &actor;
    for (auto _ : state) {
        luabind::detail::convert_to_lua(lua::state, object);
        lua_pop(lua::state, 1);
    }
    lua::shutdown();
}
BENCHMARK(BM_PushChecked);

void BM_PushRawPointer(benchmark::State& state) {
    start();
    RawShape shape;
    for (auto _ : state) {
        luabind::detail::pointer_converter().apply(lua::state, &shape);
        lua_pop(lua::state, 1);
    }
    lua::shutdown();
}
BENCHMARK(BM_PushRawPointer);

// The floor: a Lua loop calling a C function that does nothing.
void BM_PlainCFunctionCall(benchmark::State& state) {
    start();
    for (auto _ : state)
        runLoop(
            state, "call_loop",
            [](lua_State* L) {
                lua_pushcfunction(L, &nothing);
                return 1;
            },
            kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_PlainCFunctionCall);

// The floor of anything that gives a script a new value: a C function
// returning a new userdata of an instance's size (made, then collected).
void BM_NewUserdataFromCFunction(benchmark::State& state) {
    start();
    for (auto _ : state)
        runLoop(
            state, "new_loop",
            [](lua_State* L) {
                lua_newtable(L);
                lua_newtable(L);
                lua_pushcclosure(L, &newInstanceSized, 2);
                return 1;
            },
            kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_NewUserdataFromCFunction);

void BM_V3fFromNumbers(benchmark::State& state) {
    start();
    for (auto _ : state)
        runLoop(
            state, "make_loop", [](lua_State*) { return 0; }, kOpsPerRun);
    perOp(state, kOpsPerRun);
    lua::shutdown();
}
BENCHMARK(BM_V3fFromNumbers);

// 10,000 actors under one owner, the way a game's scene holds them.
struct Crowd {
    engine::ActorBase owner;
    Crowd() {
        for (int i = 0; i < kActors; ++i)
            owner.spawn(new engine::ActorBase());
    }
    ~Crowd() { engine::ActorBase::deleteOwnedTree(&owner); }
};

void BM_MoveTenThousandActorsFromLua(benchmark::State& state) {
    start();
    auto crowd = std::make_unique<Crowd>();
    lua_State* L = lua::state;
    lua_createtable(L, kActors, 0);
    for (int i = 0; i < kActors; ++i) {
        luabind::detail::convert_to_lua(L, crowd->owner.getOwned(i));
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "actors");
    float t = 0.0f;
    for (auto _ : state) {
        lua_getglobal(L, "move_all");
        lua_getglobal(L, "actors");
        lua_pushnumber(L, t += 1.0f);
        if (lua_pcall(L, 2, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    perOp(state, kActors);
    lua::shutdown();
}
BENCHMARK(BM_MoveTenThousandActorsFromLua)->Unit(benchmark::kMillisecond);

void BM_MoveTenThousandActorsFromCpp(benchmark::State& state) {
    Crowd crowd;
    std::vector<engine::ActorBase*> actors;
    for (int i = 0; i < kActors; ++i)
        actors.push_back(crowd.owner.getOwned(i));
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f;
        for (int i = 0; i < kActors; ++i)
            actors[static_cast<size_t>(i)]->location =
                Vector3<float>(static_cast<float>(i + 1), t, 0.0f);
        benchmark::ClobberMemory();
    }
    perOp(state, kActors);
}
BENCHMARK(BM_MoveTenThousandActorsFromCpp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
