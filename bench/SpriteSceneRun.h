#pragma once
// What sprites_bench and sprites_floor_bench share, so that the two differ
// only in how they make their frames: the window they draw in (opened the
// same way, with the same allocator settings before it) and the clocks they
// read.

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/AllocatorTuning.h"
#include "platform/GLWindow.h"

namespace bench {

// Wall time in seconds.
inline double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The main thread's processor time: the phases are timed with it, so that
// other processes on a busy machine do not show up in them.
inline double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The processor time of all the process's threads.
inline double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The presentation the environment asks for: SDL's offscreen driver when
// DISPLAY is empty, else the X server named there. True for an X server.
inline bool presentOnX() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return false;
}

// The allocator tuned (when asked) as the host tunes it, then an 800 x 600
// window of fixed size, swaps not tied to the display. Null, with a line on
// stderr naming `program`, when no window can be made.
inline std::unique_ptr<platform::GLWindow> openSceneWindow(const char* program, const char* title,
                                                          bool tuneAllocator) {
    if (tuneAllocator) platform::tuneAllocator();
    platform::GLWindow::Options options;
    options.title = title;
    options.width = 800;
    options.height = 600;
    options.resizable = false;
    auto window = std::make_unique<platform::GLWindow>(options);
    if (!window->ok()) {
        std::fprintf(stderr, "%s: %s\n", program, window->error().c_str());
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    return window;
}

} // namespace bench
