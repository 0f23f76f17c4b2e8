// Cost of vector arithmetic in scripts: the bound v3f against a plain Lua
// table vector with an __add metamethod (the peer a script could write
// itself). Each benchmark iteration runs a Lua loop of kOps additions; the
// counter "per_add" is the time of one addition.

#include <benchmark/benchmark.h>

extern "C" {
#include <lua.h>
}

#include "script/LuaState.h"

namespace {

constexpr int kOps = 1000;

const char* const kScript = R"lua(
local tv = {}
tv.__index = tv
local function tvec(x, y, z) return setmetatable({x = x, y = y, z = z}, tv) end
tv.__add = function(a, b) return tvec(a.x + b.x, a.y + b.y, a.z + b.z) end

function bound_add(n)
  local a, b, r = v3f(1, 2, 3), v3f(4, 5, 6)
  for _ = 1, n do r = a + b end
  return r
end
function table_add(n)
  local a, b, r = tvec(1, 2, 3), tvec(4, 5, 6)
  for _ = 1, n do r = a + b end
  return r
end
function bound_make_and_add(n)
  local r
  for _ = 1, n do r = v3f(1, 2, 3) + v3f(4, 5, 6) end
  return r
end
function table_make_and_add(n)
  local r
  for _ = 1, n do r = tvec(1, 2, 3) + tvec(4, 5, 6) end
  return r
end
)lua";

void runLoop(benchmark::State& state, const char* function) {
    lua::initialize(false, nullptr, "scripts");
    lua::doString(kScript);
    lua_State* L = lua::state;
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_pushnumber(L, kOps);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    state.counters["per_add"] = benchmark::Counter(
        kOps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    lua::shutdown();
}

void BM_BoundV3fAdd(benchmark::State& state) {
    runLoop(state, "bound_add");
}
BENCHMARK(BM_BoundV3fAdd);

void BM_TableVectorAdd(benchmark::State& state) {
    runLoop(state, "table_add");
}
BENCHMARK(BM_TableVectorAdd);

void BM_BoundV3fMakeAndAdd(benchmark::State& state) {
    runLoop(state, "bound_make_and_add");
}
BENCHMARK(BM_BoundV3fMakeAndAdd);

void BM_TableVectorMakeAndAdd(benchmark::State& state) {
    runLoop(state, "table_make_and_add");
}
BENCHMARK(BM_TableVectorMakeAndAdd);

} // namespace

BENCHMARK_MAIN();
