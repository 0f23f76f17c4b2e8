// Whole frames of one game with N textured 32 x 32 sprites, each turning
// under one rotate action: the engine's frame step (tick, render, purge)
// plus the buffer swap and glFinish, on an offscreen SDL window over Mesa's
// software renderer (640 x 480). Reported in frames per second ("fps").
//
// Peers in the same run: the same scene with no renderer installed (the
// CPU cost of ticking and purging alone), and the renderer's CPU half
// without GL (collect and sort of the scene tree).

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/SpawnInfo.h"
#include "engine/actions/InterpAction.h"
#include "engine/actions/RotateAction.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/widgets/SpriteActor.h"
#include "resources/CachedActorAssets.h"
#include "resources/Image.h"
#include "resources/Meshes.h"
#include "resources/RenderItem.h"
#include "resources/Renderer.h"
#include "resources/Textures.h"

namespace {

using V2 = Vector2<float>;
using V3 = Vector3<float>;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The offscreen window and its compatibility GL context, made once for the
// process and current from then on.
class Display {
public:
    static Display& get() {
        static Display display;
        return display;
    }
    bool ok() const { return m_context != nullptr; }
    void swap() { SDL_GL_SwapWindow(m_window); }

private:
    Display() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_window = SDL_CreateWindow("frame_bench", 0, 0, kWidth, kHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) return;
        m_context = SDL_GL_CreateContext(m_window);
        if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
        SDL_GL_SetSwapInterval(0);
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

// A 32 x 32 RGBA picture: a ring, transparent outside it.
std::unique_ptr<engine::ActorTexture> spriteTexture() {
    const engine::URI uri("bench://ring");
    if (engine::Textures::get().isCached(uri)) return engine::Textures::get().getTexture(uri);
    engine::Image image;
    image.resize(Vector2<int>(32, 32), 32);
    uint8_t* p = image.getData();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x, p += 4) {
            const int dx = x - 16, dy = y - 16, d = dx * dx + dy * dy;
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(y * 8);
            p[2] = 200;
            p[3] = d < 256 && d > 64 ? 255 : 0;
        }
    return engine::Textures::get().createTexture(uri, image);
}

// An engine with one game: an orthographic camera over the 640 x 480 window
// and `count` sprites at random places, each turning slowly for ever.
class Scene {
public:
    explicit Scene(int count) {
        engine::setActorAssets(&engine::CachedActorAssets::get());
        m_engine.initialize();
        m_engine.created();
        m_game = m_engine.pushGame(new engine::Game());
        m_game->clear_color_on = true;
        auto* camera = new engine::OrthographicCamera();
        m_game->spawn(camera);
        camera->viewport_size = V2(kWidth, kHeight);
        camera->world_size = V2(kWidth, kHeight);
        camera->clipping_planes = V2(-10, 10);
        m_game->scene_camera = camera;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(-300, 300), y(-220, 220), z(-5, 5);
        for (int i = 0; i < count; ++i) {
            auto* sprite = new engine::SpriteActor();
            m_game->spawn(sprite, engine::SpawnInfo(V3(x(random), y(random), z(random))));
            sprite->size = V2(32, 32);
            sprite->setTexture(spriteTexture());
            sprite->addAction(new engine::actions::RotateAction(
                1e6f, engine::actions::InterpAction::Lerp, V3(0, 0, 360.0f * 1e5f)));
        }
    }
    ~Scene() {
        m_engine.destroy();
        engine::Textures::get().destroyDead();
        engine::Meshes::get().destroyAll();
        engine::setActorAssets(nullptr);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    engine::Engine& engine() { return m_engine; }
    engine::Game& game() { return *m_game; }

private:
    engine::Engine m_engine;
    engine::Game* m_game = nullptr;
};

void reportFps(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sprites"] = static_cast<double>(state.range(0));
}

void BM_FrameRendered(benchmark::State& state) {
    if (!Display::get().ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    Scene scene(static_cast<int>(state.range(0)));
    engine::Renderer renderer;
    scene.engine().setRenderer(&renderer);
    for (auto _ : state) {
        scene.engine().runFrame();
        Display::get().swap();
        glFinish();
    }
    reportFps(state);
    const auto& counts = renderer.stateCache().counts();
    state.counters["binds_per_frame"] =
        static_cast<double>(counts.textureBind) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameRendered)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peer: the same frames with no renderer installed.
void BM_FrameWithoutRenderer(benchmark::State& state) {
    if (!Display::get().ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.engine().runFrame();
    reportFps(state);
}
BENCHMARK(BM_FrameWithoutRenderer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The renderer's CPU half for the same scene: the tree walk and the sort.
void BM_CollectAndSort(benchmark::State& state) {
    if (!Display::get().ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    Scene scene(static_cast<int>(state.range(0)));
    engine::Game& game = scene.game();
    engine::ActorBase* root = game.getScene();
    engine::Camera* camera = game.getSceneCamera();
    std::vector<engine::RenderItem> opaque, blended;
    for (auto _ : state) {
        opaque.clear();
        blended.clear();
        engine::Renderer::collect(false, camera, root, opaque, blended,
                                  engine::Renderer::viewMatrix(*root, *camera),
                                  Color<float>(1, 1, 1, 1));
        engine::Renderer::sortItems(false, camera, opaque, blended);
        benchmark::DoNotOptimize(blended.data());
    }
    reportFps(state);
}
BENCHMARK(BM_CollectAndSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
