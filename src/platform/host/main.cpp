// The game host: a minimal start-up in the shell's order, then the main loop
// until the window closes.
//
//   zorvex [BUNDLE] [--seconds N] [--frames N] [--screenshot FILE]
//
// BUNDLE is the folder standing in for the application bundle's resources
// (it holds "manifest.json"); default: tests/game/bundle under the current
// folder (the repository's root, where `make run` starts it). With
// --seconds the program quits by itself after N seconds, with --frames
// after drawing N frames (whichever comes first). --screenshot saves the
// last frame drawn as a PNG file: the frame that ends the run (it needs
// --seconds or --frames).
//
// The window and its GL context come first, as the view's window does on
// the desktop: scripts load textures from the engine's initialize on.
// Quitting runs no engine, game or Lua teardown.

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "engine/ActorAssets.h"
#include "engine/Random.h"
#include "engine/Timer.h"
#include "engine/input/KeyModifierState.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameModule.h"
#include "platform/AllocatorTuning.h"
#include "platform/GLWindow.h"
#include "platform/GameOpenGLView.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/RunLoopTimer.h"
#include "platform/Screenshot.h"
#include "resources/CachedActorAssets.h"
#include "resources/Files.h"
#include "resources/Renderer.h"
#include "script/LuaState.h"

namespace {

struct Arguments {
    std::string bundle = "tests/game/bundle";
    double seconds = 0.0; // 0: until the window closes
    long frames = 0;      // 0: no limit
    std::string screenshot;
};

const char kUsage[] = "usage: zorvex [BUNDLE] [--seconds N] [--frames N] [--screenshot FILE]\n";

// False (with a message) for arguments it does not understand.
bool parseArguments(int argc, char** argv, Arguments& out) {
    bool haveBundle = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            out.seconds = std::strtod(argv[++i], &end);
            if (errno || *end || !(out.seconds > 0.0) || !std::isfinite(out.seconds)) {
                std::fprintf(stderr, "zorvex: --seconds needs a positive number\n");
                return false;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            out.frames = std::strtol(argv[++i], &end, 10);
            if (errno || *end || out.frames <= 0) {
                std::fprintf(stderr, "zorvex: --frames needs a positive whole number\n");
                return false;
            }
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc && argv[i + 1][0]) {
            out.screenshot = argv[++i];
        } else if (argv[i][0] != '-' && !haveBundle) {
            out.bundle = argv[i];
            haveBundle = true;
        } else {
            std::fputs(kUsage, stderr);
            return false;
        }
    }
    if (!out.screenshot.empty() && out.seconds <= 0.0 && out.frames <= 0) {
        std::fprintf(stderr, "zorvex: --screenshot needs --seconds or --frames\n");
        return false;
    }
    return true;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, args)) return 2;
    if (!isFile(args.bundle + "/manifest.json")) {
        std::fprintf(stderr, "zorvex: no manifest.json in %s\n", args.bundle.c_str());
        return 1;
    }

    platform::tuneAllocator();
    platform::GLWindow::Options options;
    platform::GLWindow window(options);
    if (!window.ok()) {
        std::fprintf(stderr, "zorvex: %s\n", window.error().c_str());
        return 1;
    }
    platform::RunLoop loop;
    GameOpenGLView view(window, loop);

    timer::start();
    seedRandom(static_cast<int>(std::time(nullptr)));
    engine::Files::get().setResourceFolder(args.bundle);
    engine::Files::get().loadManifest("manifest.json");
    zv::installGameModuleBinder();
    if (!lua::initialize(false, nullptr, "scripts"))
        std::fprintf(stderr, "zorvex: the Lua state could not be made; no script runs\n");
    engine::input::setModifierSource(&platform::currentModifierFlags);
    // Actors find their textures and meshes through the resource caches.
    engine::setActorAssets(&engine::CachedActorAssets::get());

    static engine::Renderer renderer;
    zv::ZorvexEngine& engine = zv::ZorvexEngine::get();
    engine.setRenderer(&renderer);
    engine.initialize();
    engine.created();
    view.setEngine(&engine);

    // The run ends after its frames or its seconds; with a screenshot the
    // frame drawn at the end is saved first.
    bool ending = false;
    bool saved = true;
    view.setFrameDrawnHandler([&](long frame) {
        if (args.frames > 0 && frame >= args.frames) ending = true;
        if (!ending) return;
        if (!args.screenshot.empty()) {
            saved = platform::saveScreenshot(args.screenshot, window.width(), window.height());
            if (!saved)
                std::fprintf(stderr, "zorvex: could not write %s\n", args.screenshot.c_str());
        }
        loop.requestQuit();
    });
    platform::RunLoopTimer quitTimer(loop, args.seconds, false, [&] {
        ending = true;
        if (args.screenshot.empty()) loop.requestQuit();
    });
    if (args.seconds > 0.0) quitTimer.schedule();
    loop.run();
    return saved ? 0 : 1;
}
