// MD5 of 10 MB (a verified script or the manifest check hashes whole files):
// engine::md5 against nettle's own md5_init / md5_update / md5_digest over
// the same bytes in the same run, so the figure to watch is our overhead.

#include "resources/Files.h"

#include <benchmark/benchmark.h>
#include <nettle/md5.h>

#include <cstdint>

namespace {

const engine::Bytes& sample() {
    static const engine::Bytes bytes = [] {
        engine::Bytes b(10 * 1000 * 1000);
        uint32_t state = 0x12345678u;
        for (uint8_t& byte : b) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
        return b;
    }();
    return bytes;
}

void BM_EngineMd5(benchmark::State& state) {
    const engine::Bytes& bytes = sample();
    for (auto _ : state) {
        engine::Digest digest = engine::md5(bytes);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_EngineMd5)->Unit(benchmark::kMillisecond);

void BM_NettleMd5(benchmark::State& state) {
    const engine::Bytes& bytes = sample();
    for (auto _ : state) {
        md5_ctx context;
        md5_init(&context);
        md5_update(&context, bytes.size(), bytes.data());
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&context, sizeof digest, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_NettleMd5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
