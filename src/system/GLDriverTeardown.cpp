#include "system/GLDriverTeardown.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

int collectName(dl_phdr_info* info, size_t, void* names) {
    if (info->dlpi_name && info->dlpi_name[0])
        static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    return 0;
}

bool tornDown = false;

void tearDown() {
    if (tornDown) return;
    tornDown = true;
    // Every library loaded now (the driver and what it loaded among them) is
    // kept mapped; loading is not done inside the iteration.
    std::vector<std::string> names;
    dl_iterate_phdr(&collectName, &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Balances the one SDL_GL_LoadLibrary: terminates the display.
    SDL_GL_UnloadLibrary();
    SDL_Quit();
}

} // namespace

void tearDownGLDriverAtExit() {
    // The sanitizer's leak check was registered when the process started:
    // the teardown, registered later, runs before it.
    std::atexit(&tearDown);
}

} // namespace platform
