#include "sound/LibraryChatter.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {

namespace {

// libasound's snd_lib_error_handler_t, declared here so that the program
// neither links libasound nor needs its headers: openal-soft loads the
// library itself, and only when its ALSA driver is tried.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void discardAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietSoundLibraries() {
    static bool done = false;
    if (done) return;
    done = true;
    // Read by openal-soft when it first initialises (the first ALC call).
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // The handle is kept: the handler lives in the library's state, which a
    // later load by openal-soft shares (the same soname is loaded once).
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
        if (auto set =
                reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&discardAlsaError);
    }
}

} // namespace platform
