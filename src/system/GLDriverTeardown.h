#pragma once
// Orderly teardown of the GL driver at process exit. Mesa's software
// rasteriser keeps worker threads for as long as its display lives, and the
// display outlives every window and context until it is terminated. Threads
// alive at exit race with whatever stops the world there (the leak checker
// of the sanitizer build crashed in its thread tracer). So the first window
// or test context arranges, once, that exit first terminates the display,
// which joins the driver's threads.
//
// The driver's libraries stay mapped through that teardown, so what they
// still hold at exit stays reachable from their globals (and is not taken
// for a leak).

namespace platform {

// Registers the teardown; later calls do nothing. Call it after SDL's video
// subsystem is up and the GL library loaded (SDL_GL_LoadLibrary once, never
// unloaded by the caller).
void tearDownGLDriverAtExit();

} // namespace platform
