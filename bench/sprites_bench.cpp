// A crowded scene drawn as fast as it goes: the host's start-up (window,
// file layer, Lua state, the game's engine) on the bundle bench/sprites,
// whose script spawns N textured 32 x 32 sprites in an 800 x 600 world,
// each moving, bouncing and turning, either by actions or from the game's
// Lua tick. Frames are drawn back to back (no frame limiter, no vsync):
// runFrame, then the swap through the host's frame presenter. Unpaced,
// every frame is late for the display, so the presenter keeps each one
// pending until the next starts drawing, as the host does with frames that
// run late: the next frame step overlaps the driver's rasterising.
// --present-at-once swaps at the end of every frame instead (the host's
// way with frames drawn in time). After a warm-up the frames of a fixed
// span are counted.
//
//   sprites_bench [--sprites N] [--motion actions|lua] [--warmup S]
//                 [--seconds S] [--no-allocator-tuning] [--no-batching]
//                 [--no-block-pool] [--present-at-once] [--memory-phases]
//
// Without arguments (as `make bench` runs it) it runs 1,000 sprites with
// each motion for a second. Prints one line per run: frames per second (of
// wall time) and the mean processor time of the main thread per frame in
// each phase:
//   tick     the frame step without drawing: game and actor ticks (actions
//            or the Lua hook), input, purge
//   render   the renderer's CPU time, GL calls and the driver's flush included
//   swap     the buffer swaps
//   collect  collecting and sorting the scene's render items (measured
//            after the run on the same scene; part of render)
//   main     all the main thread's processor time (tick, render, swap and
//            the event pumping between frames), as sprites_floor_bench
//            reports its own
// then, per frame, how long the main thread was not running (idle: waiting
// for the driver's earlier frames or a swap, or left off the processor by a
// busy machine) and the processor time of all other threads together
// (threads: with a software rasteriser, its worker threads, so the cost of
// rasterising a frame); and the minor page faults per frame, the process's
// CPU time over wall time, and the peak resident memory.
// --memory-phases first prints a line per phase of the run (window made,
// script state made, game created with its sprites, first frame drawn,
// end of the measured frames): the resident memory, the general heap's
// bytes in use and the Lua state's, in MiB, to tell when the peak is
// reached and what holds it.
//
// The presentation follows the environment: SDL's offscreen driver when
// DISPLAY is empty, else the X server named there (bench/sprites_peer.sh
// runs both paths and the peer engine).

#include <SDL.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <lua.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SpriteSceneRun.h"
#include "engine/ActorAssets.h"
#include "engine/BlockPool.h"
#include "engine/Game.h"
#include "engine/GameRenderer.h"
#include "engine/Timer.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameModule.h"
#include "platform/FramePresenter.h"
#include "platform/GLWindow.h"
#include "platform/RunLoop.h"
#include "resources/CachedActorAssets.h"
#include "resources/Files.h"
#include "resources/RenderItem.h"
#include "resources/Renderer.h"
#include "script/LuaState.h"

namespace {

// The frame presenter over the renderer, timed: `spent` is the drawing's
// time (the driver's flush included), `swapping` the time of the swaps,
// whether the presenter makes them while drawing or at the end of a turn.
class TimedRenderer : public engine::GameRenderer {
public:
    explicit TimedRenderer(platform::GLWindow& window)
        : presenter([this, &window] {
              const double start = bench::threadSeconds();
              window.swapBuffers();
              swapping += bench::threadSeconds() - start;
          }) {
        presenter.setRenderer(&renderer);
    }
    void render(engine::Game& game) override {
        const double swapsBefore = swapping;
        const double start = bench::threadSeconds();
        presenter.render(game);
        spent += bench::threadSeconds() - start - (swapping - swapsBefore);
    }
    engine::Renderer renderer;
    platform::FramePresenter presenter;
    double spent = 0.0;
    double swapping = 0.0;
};

struct Options {
    int sprites = 1000;
    std::string motion = "actions";
    double warmup = 1.0;
    double seconds = 4.0;
    bool tuneAllocator = true;
    bool batching = true;
    bool blockPool = true;
    bool presentAtOnce = false;
    bool memoryPhases = false;
};

bool parse(int argc, char** argv, Options& o, bool& defaults) {
    defaults = argc == 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--sprites" && more)
            o.sprites = std::atoi(argv[++i]);
        else if (a == "--motion" && more)
            o.motion = argv[++i];
        else if (a == "--warmup" && more)
            o.warmup = std::atof(argv[++i]);
        else if (a == "--seconds" && more)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--no-allocator-tuning")
            o.tuneAllocator = false;
        else if (a == "--no-batching")
            o.batching = false;
        else if (a == "--no-block-pool")
            o.blockPool = false;
        else if (a == "--present-at-once")
            o.presentAtOnce = true;
        else if (a == "--memory-phases")
            o.memoryPhases = true;
        else
            return false;
    }
    return o.sprites > 0 && o.seconds > 0.0 && (o.motion == "actions" || o.motion == "lua");
}

// The resident memory now, in KiB (0 when unknown).
long residentKiB() {
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
        std::fclose(status);
    }
    return kib;
}

// One line of --memory-phases.
void printMemory(bool on, const char* phase) {
    if (!on) return;
    const struct mallinfo2 heap = mallinfo2();
    const int luaKiB = lua::state ? lua_gc(lua::state, LUA_GCCOUNT, 0) : 0;
    std::printf("memory %-8s rss_mb %6.1f heap_in_use_mb %6.1f lua_mb %6.1f\n", phase,
                static_cast<double>(residentKiB()) / 1024.0,
                static_cast<double>(heap.uordblks) / (1024.0 * 1024.0),
                static_cast<double>(luaKiB) / 1024.0);
}

// Mean time of collecting and sorting the current game's scene.
double collectAndSort(engine::Game& game) {
    engine::ActorBase* root = game.getScene();
    engine::Camera* camera = game.getSceneCamera();
    if (!root || !camera) return 0.0;
    std::vector<engine::RenderItem> opaque, blended;
    const int rounds = 50;
    const double start = bench::threadSeconds();
    for (int i = 0; i < rounds; ++i) {
        opaque.clear();
        blended.clear();
        engine::Renderer::collect(game.clear_depth_on, camera, root, opaque, blended,
                                  engine::Renderer::viewMatrix(*root, *camera),
                                  Color<float>(1, 1, 1, 1));
        engine::Renderer::sortItems(game.clear_depth_on, camera, opaque, blended);
    }
    return (bench::threadSeconds() - start) / rounds;
}

// One run in this process: start-up, warm-up, measured frames, report.
int run(const Options& o) {
    const bool onX = bench::presentOnX();
    std::unique_ptr<platform::GLWindow> window =
        bench::openSceneWindow("sprites_bench", "sprites bench", o.tuneAllocator);
    if (!window) return 1;
    platform::RunLoop loop;
    printMemory(o.memoryPhases, "window");

    timer::start();
    engine::Files::get().setResourceFolder(ZV_BENCH_DIR "/sprites");
    engine::Files::get().loadManifest("manifest.json");
    zv::installGameModuleBinder();
    if (!lua::initialize(false, nullptr, "scripts")) {
        std::fprintf(stderr, "sprites_bench: no Lua state\n");
        return 1;
    }
    printMemory(o.memoryPhases, "script");
    lua_pushnumber(lua::state, static_cast<lua_Number>(o.sprites));
    lua_setglobal(lua::state, "sprite_count");
    lua_pushstring(lua::state, o.motion.c_str());
    lua_setglobal(lua::state, "sprite_motion");

    // The texture and mesh caches as the actors' asset source, without
    // which sprites get neither and nothing is drawn.
    engine::setActorAssets(&engine::CachedActorAssets::get());
    static TimedRenderer renderer(*window);
    renderer.renderer.setBatching(o.batching);
    platform::FramePresenter& presenter = renderer.presenter;
    zv::ZorvexEngine& engine = zv::ZorvexEngine::get();
    engine.setRenderer(&renderer);
    engine.initialize();
    engine.created();
    printMemory(o.memoryPhases, "created");

    const double warmupEnd = bench::seconds() + o.warmup;
    for (bool first = true; bench::seconds() < warmupEnd; first = false) {
        loop.pumpEvents();
        engine.runFrame();
        presenter.finishTurn(!o.presentAtOnce);
        if (first) printMemory(o.memoryPhases, "frame");
    }

    long frames = 0;
    double tick = 0.0;
    renderer.swapping = 0.0;
    renderer.spent = 0.0;
    const long faultsBefore = bench::minorFaults();
    const double cpuBefore = bench::cpuSeconds();
    const double mainBefore = bench::threadSeconds();
    const double start = bench::seconds();
    double now = start;
    while (now - start < o.seconds) {
        loop.pumpEvents();
        const double a = bench::threadSeconds();
        engine.runFrame();
        presenter.finishTurn(!o.presentAtOnce);
        tick += bench::threadSeconds() - a;
        now = bench::seconds();
        ++frames;
    }
    const double wall = now - start;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const double mainCpu = bench::threadSeconds() - mainBefore;
    const long faults = bench::minorFaults() - faultsBefore;
    const double swap = renderer.swapping;
    tick -= renderer.spent + swap;

    // The scene's peak, taken before the collect measurement below adds
    // lists of its own that the scene never holds.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printMemory(o.memoryPhases, "end");
    engine::Game* game = engine.getCurrentGame();
    const double collect = game ? collectAndSort(*game) : 0.0;

    const double n = static_cast<double>(frames);
    std::printf("sprites %d motion %-7s presentation %-9s fps %7.1f | ms/frame: tick %6.2f "
                "render %6.2f swap %6.2f collect %5.2f main %6.2f idle %6.2f threads %7.2f | "
                "faults/frame %7.1f cpu %.2f peak_rss_mb %.1f\n",
                o.sprites, o.motion.c_str(), onX ? "x11" : "offscreen",
                n / wall, 1e3 * tick / n, 1e3 * renderer.spent / n, 1e3 * swap / n,
                1e3 * collect, 1e3 * mainCpu / n, 1e3 * (wall - mainCpu) / n,
                1e3 * (cpu - mainCpu) / n,
                static_cast<double>(faults) / n, cpu / wall,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bool defaults = false;
    if (!parse(argc, argv, options, defaults)) {
        std::fprintf(stderr, "usage: sprites_bench [--sprites N] [--motion actions|lua] "
                             "[--warmup S] [--seconds S] [--no-allocator-tuning] [--no-batching] "
                             "[--no-block-pool] [--present-at-once] [--memory-phases]\n");
        return 2;
    }
    // Before any engine object exists: actors and actions from the general heap.
    if (!options.blockPool) engine::BlockPool::setUsesSharedPool(false);
    if (!defaults) return run(options);
    // One process per run, so that each starts as the host does.
    for (const char* motion : {"actions", "lua"}) {
        char* args[] = {argv[0], const_cast<char*>("--sprites"), const_cast<char*>("1000"),
                        const_cast<char*>("--warmup"), const_cast<char*>("0.5"),
                        const_cast<char*>("--seconds"), const_cast<char*>("1"),
                        const_cast<char*>("--motion"), const_cast<char*>(motion), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) return 1;
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
