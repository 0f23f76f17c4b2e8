// Cost of the pixel-exact collision test. Worst case: two 512 x 512 sprites
// fully overlapped where A is opaque and B transparent, so every pixel of
// the overlap is read and nothing is found. Typical case: two 64 x 64 round
// sprites overlapping at their edges (the walk stops at the first opaque
// pair, or reads the overlap's corner when they miss). The floor is a plain
// loop over the same 512 x 512 alpha bytes. One call from Lua: `collides`
// on two script-made actors without textures (the binding's own cost, the
// test ends at the texture check).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "game/CollisionScan.h"
#include "game/bindings/GameModule.h"
#include "resources/Image.h"
#include "script/LuaState.h"

namespace {

// A square picture of `side` pixels: `opaque` pixels inside a centred
// circle of the given radius (in pixels), everything else transparent.
engine::Image picture(int side, float radius, bool opaque) {
    engine::Image image;
    image.resize(Vector2<int>(side, side), 32);
    uint8_t* p = image.getData();
    const float c = (side - 1) * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = x - c, dy = y - c;
            p[(y * side + x) * 4 + 3] = opaque && dx * dx + dy * dy <= radius * radius ? 255 : 0;
        }
    return image;
}

zv::CollisionSprite sprite(const engine::Image& image, float x, float size) {
    zv::CollisionSprite s;
    s.location = Vector3<float>(x, 0.0f, 0.0f);
    s.size = Vector2<float>(size, size);
    s.textureSize = image.getSize();
    s.image = &image;
    return s;
}

void collide(benchmark::State& state, const zv::CollisionSprite& a, const zv::CollisionSprite& b,
             bool expected) {
    for (auto _ : state) {
        zv::CollisionBox overlap;
        bool hit =
            a.worldBox().intersect(b.worldBox(), overlap) && zv::pixelsOverlap(a, b, overlap);
        benchmark::DoNotOptimize(hit);
        if (hit != expected) state.SkipWithError("unexpected result");
    }
}

void BM_CollidesWorstCase512(benchmark::State& state) {
    const engine::Image opaque = picture(512, 1e9f, true);
    const engine::Image clear = picture(512, 0.0f, false);
    collide(state, sprite(opaque, 0.0f, 512.0f), sprite(clear, 0.0f, 512.0f), false);
    state.counters["pixels"] = 512.0 * 512.0;
}
BENCHMARK(BM_CollidesWorstCase512)->Unit(benchmark::kMicrosecond);

void BM_AlphaScanFloor512(benchmark::State& state) {
    const engine::Image opaque = picture(512, 1e9f, true);
    const engine::Image clear = picture(512, 0.0f, false);
    for (auto _ : state) {
        const uint8_t* a = opaque.getData();
        const uint8_t* b = clear.getData();
        bool hit = false;
        for (size_t i = 3; i < size_t(512) * 512 * 4 && !hit; i += 4)
            hit = a[i] && b[i];
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_AlphaScanFloor512)->Unit(benchmark::kMicrosecond);

// Two discs of radius 28 in 64-pixel sprites: overlapping by 12 units their
// discs touch; 4 units apart at the edges of their squares they miss.
void BM_CollidesTypicalHit(benchmark::State& state) {
    const engine::Image disc = picture(64, 28.0f, true);
    collide(state, sprite(disc, 0.0f, 64.0f), sprite(disc, 52.0f, 64.0f), true);
}
BENCHMARK(BM_CollidesTypicalHit);

void BM_CollidesTypicalMiss(benchmark::State& state) {
    const engine::Image disc = picture(64, 28.0f, true);
    collide(state, sprite(disc, 0.0f, 64.0f), sprite(disc, 60.0f, 64.0f), false);
}
BENCHMARK(BM_CollidesTypicalMiss);

void BM_CollidesFromLua(benchmark::State& state) {
    zv::installGameModuleBinder();
    lua::initialize(false, nullptr, "scripts");
    lua::doString("a, b = CollidableActor(), CollidableActor()\n"
                  "function run(n) local hit for i = 1, n do hit = a:collides(b) end end");
    constexpr int kCalls = 1000;
    const std::string chunk = "run(" + std::to_string(kCalls) + ")";
    for (auto _ : state)
        lua::doString(chunk.c_str());
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCalls,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    lua::shutdown();
}
BENCHMARK(BM_CollidesFromLua)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
