// The main loop without vsync (SDL's offscreen driver, whose swaps never
// wait): frames drawn in about one second of wall time, and the processor
// time they take. The frame limiter should hold the loop to the display
// rate (60 Hz offscreen) and leave the processor mostly idle.
//
// Peer in the same run: the same view drawing frames back to back, as the
// loop would without the limiter.
//
// Counters: fps (frames per second of wall time), rate (the display rate
// the limiter aims at), cpu_share (processor time over wall time).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "engine/Engine.h"
#include "platform/GLWindow.h"
#include "platform/GameOpenGLView.h"
#include "platform/RunLoop.h"

namespace {

constexpr double kSeconds = 1.0;

double processSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) +
         static_cast<double>(ts.tv_nsec) * 1e-9;
}

platform::GLWindow::Options options() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::GLWindow::Options o;
  o.title = "frame loop bench";
  o.hidden = true;
  return o;
}

// Runs `turn` for kSeconds of wall time and reports the frames the view drew.
template <class Turn> void measure(benchmark::State &state, Turn turn) {
  platform::GLWindow window(options());
  if (!window.ok()) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  platform::RunLoop loop;
  engine::Engine engine;
  engine.initialize();
  GameOpenGLView view(window, loop);
  view.setEngine(&engine);
  for (auto _ : state) {
    const long framesBefore = view.framesDrawn();
    const double wallStart = loop.now();
    const double cpuStart = processSeconds();
    while (loop.now() - wallStart < kSeconds)
      turn(loop, view);
    const double wall = loop.now() - wallStart;
    const double frames =
        static_cast<double>(view.framesDrawn() - framesBefore);
    state.counters["fps"] = frames / wall;
    state.counters["rate"] = view.frameTimer().limiter().displayRate();
    state.counters["cpu_share"] = (processSeconds() - cpuStart) / wall;
  }
}

void BM_LoopWithLimiter(benchmark::State &state) {
  measure(state,
          [](platform::RunLoop &loop, GameOpenGLView &) { loop.runOnce(); });
}
BENCHMARK(BM_LoopWithLimiter)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FramesBackToBack(benchmark::State &state) {
  measure(state, [](platform::RunLoop &loop, GameOpenGLView &view) {
    loop.pumpEvents();
    view.drawFrame();
  });
}
BENCHMARK(BM_FramesBackToBack)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
