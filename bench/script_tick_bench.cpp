// The Lua-tick scene of bench/sprites without drawing: the game's engine on
// the bundle bench/sprites with its sprites moved from the game's Lua tick
// (per sprite: two new v3f and two property writes), and the frame step
// (engine runFrame, no renderer) timed on the main thread's processor clock,
// so that time off the processor does not count (other processes still
// compete for the caches: compare builds in interleaved runs). This is the
// "tick" phase of sprites_bench --motion lua, without the rasteriser's
// threads beside it.
//
// Beside it, in the same Lua state and on the same sprites, the tick's loop
// taken apart, to say where its time goes:
//   arithmetic  the loop's own arithmetic and table reads, nothing bound
//   values      plus the two v3f made (and dropped)
//   writes      plus the two property writes: the whole tick's loop
// "values" minus "arithmetic" is what making the values costs (their
// collection included), "writes" minus "values" what the writes cost.
//
//   script_tick_bench [--sprites N] [--frames F] [--rounds R] [--frame-only]
//
// Prints one line per measurement: the median over R rounds of the mean
// milliseconds per frame over F frames (defaults: 10,000 sprites, 100
// frames, 5 rounds), and the spread (lowest and highest round).
// --frame-only measures the frame step alone (for profiling it).

extern "C" {
#include <lua.h>
}
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/Timer.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameModule.h"
#include "resources/Files.h"
#include "script/LuaState.h"
#include "script/ScriptPtr.h"

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The parts of the tick, over the scene's sprites (the same motion as the
// script's tick, with state of their own).
const char* kParts = R"lua(
local sprites, px, py, vx, vy, angle, spin = {}, {}, {}, {}, {}, {}, {}
function parts_setup(game)
  for _, actor in ipairs(game:getScene():getAllOwned()) do
    if SpriteActor.exact_cast(actor) then
      local i = #sprites + 1
      local l = actor.location
      sprites[i], px[i], py[i] = actor, l.x, l.y
      vx[i], vy[i] = (math.random() * 2 - 1) * 200, (math.random() * 2 - 1) * 200
      angle[i], spin[i] = 0, 30 + math.random() * 150
    end
  end
  return #sprites
end
local function step(i, dt)
  local lx, hx, ly, hy = -384, 384, -284, 284
  local x, y = px[i] + vx[i] * dt, py[i] + vy[i] * dt
  if x < lx or x > hx then vx[i] = -vx[i]; x = math.max(lx, math.min(hx, x)) end
  if y < ly or y > hy then vy[i] = -vy[i]; y = math.max(ly, math.min(hy, y)) end
  px[i], py[i] = x, y
  angle[i] = (angle[i] + spin[i] * dt) % 360
  return x, y
end
function parts_arithmetic(dt)
  for i = 1, #sprites do
    local x, y = step(i, dt)
    local sprite = sprites[i]
  end
end
function parts_values(dt)
  for i = 1, #sprites do
    local x, y = step(i, dt)
    local sprite = sprites[i]
    local l, r = v3f(x, y, 0), v3f(0, 0, angle[i])
  end
end
function parts_writes(dt)
  for i = 1, #sprites do
    local x, y = step(i, dt)
    local sprite = sprites[i]
    sprite.location = v3f(x, y, 0)
    sprite.rotation = v3f(0, 0, angle[i])
  end
end
)lua";

struct Options {
    int sprites = 10000;
    int frames = 100;
    int rounds = 5;
    bool frameOnly = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--sprites" && more)
            o.sprites = std::atoi(argv[++i]);
        else if (a == "--frames" && more)
            o.frames = std::atoi(argv[++i]);
        else if (a == "--rounds" && more)
            o.rounds = std::atoi(argv[++i]);
        else if (a == "--frame-only")
            o.frameOnly = true;
        else
            return false;
    }
    return o.sprites > 0 && o.frames > 0 && o.rounds > 0;
}

// Median, lowest and highest of R rounds of F frames of `frame`, in
// milliseconds per frame; a warm-up round first.
template <class Frame>
void measure(const char* name, const Options& o, Frame frame) {
    std::vector<double> rounds;
    for (int r = -1; r < o.rounds; ++r) {
        const double start = threadSeconds();
        for (int f = 0; f < o.frames; ++f)
            frame();
        if (r >= 0) rounds.push_back(1e3 * (threadSeconds() - start) / o.frames);
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("sprites %d %-18s ms/frame %6.2f  (rounds %d: %.2f - %.2f)\n", o.sprites, name,
                rounds[rounds.size() / 2], o.rounds, rounds.front(), rounds.back());
    std::fflush(stdout);
}

// Calls the global function `name` with dt; false on a script error.
bool callPart(const char* name, float dt) {
    lua_State* L = lua::state;
    lua_getglobal(L, name);
    lua_pushnumber(L, dt);
    if (lua_pcall(L, 1, 0, 0) == 0) return true;
    std::fprintf(stderr, "script_tick_bench: %s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: script_tick_bench [--sprites N] [--frames F] [--rounds R] "
                             "[--frame-only]\n");
        return 2;
    }
    timer::start();
    engine::Files::get().setResourceFolder(ZV_BENCH_DIR "/sprites");
    engine::Files::get().loadManifest("manifest.json");
    zv::installGameModuleBinder();
    if (!lua::initialize(false, nullptr, "scripts")) {
        std::fprintf(stderr, "script_tick_bench: no Lua state\n");
        return 1;
    }
    lua_State* L = lua::state;
    lua_pushnumber(L, static_cast<lua_Number>(o.sprites));
    lua_setglobal(L, "sprite_count");
    lua_pushliteral(L, "lua");
    lua_setglobal(L, "sprite_motion");
    zv::ZorvexEngine& engine = zv::ZorvexEngine::get();
    engine.initialize();
    engine.created();
    engine::Game* game = engine.getCurrentGame();
    if (!game || !lua::doString(kParts)) {
        std::fprintf(stderr, "script_tick_bench: the scene did not start\n");
        return 1;
    }

    measure("frame (lua tick)", o, [&] { engine.runFrame(); });
    if (o.frameOnly) return 0;

    lua_getglobal(L, "parts_setup");
    luabind::detail::convert_to_lua(L, static_cast<engine::class_base*>(game));
    if (lua_pcall(L, 1, 1, 0) != 0 || lua_tonumber(L, -1) != o.sprites) {
        std::fprintf(stderr, "script_tick_bench: the parts did not find the sprites\n");
        return 1;
    }
    lua_pop(L, 1);
    const float dt = 1.0f / 60.0f;
    bool ok = true;
    measure("arithmetic", o, [&] { ok = ok && callPart("parts_arithmetic", dt); });
    measure("values", o, [&] { ok = ok && callPart("parts_values", dt); });
    measure("writes", o, [&] { ok = ok && callPart("parts_writes", dt); });
    return ok ? 0 : 1;
}
