// The application: the main window and its game view, the application
// delegate's start-up over them, then the main loop until the application
// ends (the game's "quit", the window's close, SIGINT or SIGTERM).
//
//   zorvex [--resources DIR] [--seconds N] [--frames N] [--screenshot FILE]
//          [--input FILE]
//
// The resources (the bundle: "manifest.json" and the folders it names) are
// the folder "Resources" beside the executable unless --resources (or a
// lone folder argument) names another. With --seconds the program quits by
// itself after N seconds, with --frames after N frames (whichever comes
// first; frames count on while the window is minimised or inactive and draws
// none, platform/RunEnd.h); --screenshot saves the frame that ends the run
// as a PNG file. --input plays a file of scripted input
// (platform/InputScript.h).
//
// Exit status: 0 after a normal run; 1 when a screenshot could not be
// written; 2 for arguments it does not understand (or an unreadable input
// file); 3 when no game can run (no Lua state, or the game's script failed
// to load or to bind), which standard error says with the script's error:
// the run then ends once the window has shown its first frame, or at once
// with --frames or --seconds.
//
// The window, loop, view and delegate are function-local statics made
// before anything that holds GL objects, so they outlive the resource
// caches at exit. Quitting runs no engine, game or Lua teardown.

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/ActorAssets.h"
#include "engine/audio/Audio.h"
#include "engine/input/KeyModifierState.h"
#include "game/ZorvexEngine.h"
#include "game/bindings/GameModule.h"
#include "platform/AllocatorTuning.h"
#include "platform/AppActivity.h"
#include "platform/GameAppDelegate.h"
#include "platform/GameOpenGLView.h"
#include "platform/GameWindow.h"
#include "platform/InputScript.h"
#include "platform/KeyCodes.h"
#include "platform/RunEnd.h"
#include "platform/RunLoop.h"
#include "platform/Screenshot.h"
#include "platform/SystemServices.h"
#include "platform/UrlOpener.h"
#include "resources/CachedActorAssets.h"
#include "resources/Files.h"
#include "resources/Renderer.h"

namespace {

struct Arguments {
    std::string resources;
    double seconds = 0.0; // 0: until the application ends
    long frames = 0;      // 0: no limit
    std::string screenshot;
    std::string input;
};

const char kUsage[] = "usage: zorvex [--resources DIR] [--seconds N] [--frames N] "
                      "[--screenshot FILE] [--input FILE]\n";

// False (with a message) for arguments it does not understand.
bool parseArguments(int argc, char** argv, Arguments& out) {
    bool haveResources = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc && argv[i + 1][0] != '\0';
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            char* end = nullptr;
            errno = 0;
            out.seconds = std::strtod(argv[++i], &end);
            if (errno || *end || !(out.seconds > 0.0) || !std::isfinite(out.seconds)) {
                std::fprintf(stderr, "zorvex: --seconds needs a positive number\n");
                return false;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            char* end = nullptr;
            errno = 0;
            out.frames = std::strtol(argv[++i], &end, 10);
            if (errno || *end || out.frames <= 0) {
                std::fprintf(stderr, "zorvex: --frames needs a positive whole number\n");
                return false;
            }
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            out.screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--input") == 0 && hasValue) {
            out.input = argv[++i];
        } else if (std::strcmp(argv[i], "--resources") == 0 && hasValue && !haveResources) {
            out.resources = argv[++i];
            haveResources = true;
        } else if (argv[i][0] != '-' && argv[i][0] != '\0' && !haveResources) {
            out.resources = argv[i];
            haveResources = true;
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

// The folder "Resources" beside the executable.
std::string bundledResources() {
    char* base = SDL_GetBasePath(); // ends with a slash
    std::string folder = base ? std::string(base) + "Resources" : "Resources";
    SDL_free(base);
    return folder;
}

// Hands focus changes to the audio front's bridge (once start-up has made
// the front), the first to hear of activity: sound and music pause while
// the window is inactive.
class AudioActivityBridge : public platform::ActivityListener {
public:
    void applicationWillResignActive() override {
        if (engine::Audio* audio = engine::Audio::existing()) audio->bridge().onAppInactive();
    }
    void applicationDidBecomeActive() override {
        if (engine::Audio* audio = engine::Audio::existing()) audio->bridge().onAppActive();
    }
};

// The shell's key equivalents: the GUI (Super) key is the menu's command
// key. Command-Q and Control-Q quit, Command-F toggles fullscreen.
void handleKeyEquivalent(const SDL_Event& event, platform::GameAppDelegate& delegate) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return;
    const Uint16 mod = event.key.keysym.mod;
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_q && (mod & (KMOD_GUI | KMOD_CTRL)))
        delegate.windowWillClose();
    else if (key == SDLK_f && (mod & KMOD_GUI))
        delegate.toggleFullscreen();
}

// Whether the engine still has a game to run. None left (the script pushed
// none, or its last game was popped or destroyed itself, and the frame
// deleted it): nothing a script does can bring one back, so the run ends
// as a start that runs no game does; said once on standard error.
bool gamesLeft() {
    static bool none = false;
    if (!none && zv::ZorvexEngine::get().getNumGames() == 0) {
        none = true;
        std::fprintf(stderr, "zorvex: no game runs: the engine has no game left to run\n");
    }
    return !none;
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, args)) return 2;
    platform::InputScript input;
    std::string inputError;
    if (!args.input.empty() && !input.load(args.input, inputError)) {
        std::fprintf(stderr, "zorvex: %s\n", inputError.c_str());
        return 2;
    }
    if (args.resources.empty()) args.resources = bundledResources();
    // Without a manifest start-up goes on with no scheme declared (nothing
    // can be loaded); the manifest check then fails as well.
    if (!isFile(args.resources + "/manifest.json"))
        std::fprintf(stderr, "zorvex: no manifest.json in %s: no resources\n",
                     args.resources.c_str());
    platform::tuneAllocator();

    // The main window, hidden until start-up has placed it.
    platform::GLWindow::Options options;
    options.hidden = true;
    static platform::GameWindow window(options);
    if (!window.ok()) {
        std::fprintf(stderr, "zorvex: %s\n", window.error().c_str());
        return 1;
    }
    static platform::RunLoop loop;
    static GameOpenGLView view(window.glWindow(), loop);

    engine::Files::get().setResourceFolder(args.resources);
    zv::installGameModuleBinder();
    engine::input::setModifierSource(&platform::currentModifierFlags);
    // Actors find their textures and meshes through the resource caches.
    engine::setActorAssets(&engine::CachedActorAssets::get());
    static engine::Renderer renderer;
    view.presenter().setRenderer(&renderer);
    zv::ZorvexEngine::get().setRenderer(&view.presenter());

    static platform::UrlOpener opener;
    static platform::SystemServices services(window, view, loop, opener);
    static platform::GameAppDelegate delegate(services);
    static AudioActivityBridge audioBridge;
    static platform::AppActivity activity(window.glWindow().windowID());
    activity.addListener(&audioBridge);
    activity.addListener(&delegate);

    loop.addEventHandler([](const SDL_Event& event) {
        window.handleEvent(event);
        activity.handleEvent(event, loop.now());
        handleKeyEquivalent(event, delegate);
    });
    // After the view has drawn: the requests of the frame's scripts, the
    // debounced focus loss, the children of the web-page opener, streamed
    // music and the ends of songs.
    loop.addObserver([] {
        delegate.performPendingRequests();
        activity.poll(loop.now());
        opener.reap();
        if (engine::Audio* audio = engine::Audio::existing()) audio->pump();
    });

    delegate.applicationDidFinishLaunching();
    window.show();
    constexpr int kNoGame = 3;
    if (!delegate.runsAGame() || !gamesLeft()) {
        if (args.seconds > 0.0 || args.frames > 0) return kNoGame;
        view.setFrameDrawnHandler([](long) { loop.requestQuit(); });
        loop.run();
        return kNoGame;
    }

    // The run ends after its frames or its seconds; with a screenshot the
    // frame drawn at the end is saved first.
    platform::RunEnd::Limits limits;
    limits.seconds = args.seconds;
    limits.frames = args.frames;
    limits.screenshot = args.screenshot;
    limits.framePeriod = view.frameTimer().limiter().period();
    platform::RunEnd runEnd(
        loop, input, window.glWindow().windowID(), limits,
        [](const std::string& file) {
            return platform::saveScreenshot(file, window.glWindow().width(),
                                            window.glWindow().height());
        },
        [] { return !view.isAnimating(); });
    view.setFrameDrawnHandler([&](long) {
        runEnd.frameDrawn();
        if (!gamesLeft()) loop.requestQuit();
    });
    runEnd.start();
    loop.run();
    if (!gamesLeft()) return kNoGame;
    return runEnd.screenshotsSaved() ? 0 : 1;
}
