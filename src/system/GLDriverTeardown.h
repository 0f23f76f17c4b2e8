#pragma once
// Orderly teardown of the GL driver at process exit. Mesa's software
// rasteriser keeps worker threads for as long as its display lives, and the
// display outlives every window and context until it is terminated. Threads
// alive at exit race with whatever stops the world there (the leak checker
// of the sanitizer build crashed in its thread tracer). So windows and test
// contexts arrange that exit first terminates the display, which joins the
// driver's threads and waits for its queued work.
//
// The driver's libraries stay mapped through that teardown, so what they
// still hold at exit stays reachable from their globals (and is not taken
// for a leak).
//
// Exit runs its handlers in the reverse order of their registration, and the
// driver registers handlers of its own while it makes its first context. One
// of them stops the driver's work queues and drops the jobs still waiting:
// run before the teardown, it discarded shader-cache writes queued by the
// last draws, whose buffers nothing pointed to any more (the leak checker
// reported them, whenever a run compiled a shader new to the cache). So the
// teardown is registered again after every new context, and runs once, at
// the latest registration.

namespace platform {

// Registers the teardown (again). Call it once SDL's video subsystem is up
// and the GL library loaded (SDL_GL_LoadLibrary once, never unloaded by the
// caller), and again after each context is made.
void tearDownGLDriverAtExit();

} // namespace platform
