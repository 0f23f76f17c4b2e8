// Sound costs. Decoding: a 10-second 44.1 kHz stereo file (WAV and Ogg
// Vorbis) through the sound service's decoder against libsndfile's own read
// loop over the same bytes (one sf_readf_short of the whole length). Plays:
// 100 plays of a cached effect per frame from Lua (the binding's cost on
// top of the service) against the same 100 plays from C++, on openal-soft's
// null device with every source busy after the eighth play. Music: the
// streaming player's pump.

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/audio/Audio.h"
#include "system/UserDefaults.h"
#include "sound/DesktopAudio.h"
#include "sound/SndfileMemory.h"
#include "sound/SoundDecoder.h"
#include "sound/StreamPlayer.h"
#include "resources/Files.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

zvtest::TempFolder& folder() {
    static zvtest::TempFolder value;
    return value;
}

const engine::Bytes& tenSeconds(bool ogg) {
    static engine::Bytes wav, vorbis;
    engine::Bytes& bytes = ogg ? vorbis : wav;
    if (bytes.empty()) {
        zvtest::ToneSpec tone;
        tone.seconds = 10.0;
        tone.channels = 2;
        tone.rate = 44100;
        if (ogg) tone.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        const std::string path = folder().file(ogg ? "ten.ogg" : "ten.wav");
        zvtest::writeTone(path, tone);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

void BM_DecodeService(benchmark::State& state) {
    const engine::Bytes& bytes = tenSeconds(state.range(0) != 0);
    for (auto _ : state) {
        platform::DecodedSound sound;
        benchmark::DoNotOptimize(platform::decodeSound(bytes, sound));
    }
}
BENCHMARK(BM_DecodeService)->Arg(0)->Arg(1)->ArgNames({"ogg"})->Unit(benchmark::kMillisecond);

void BM_DecodeLibsndfileLoop(benchmark::State& state) {
    const engine::Bytes& bytes = tenSeconds(state.range(0) != 0);
    for (auto _ : state) {
        platform::SndfileMemory memory{&bytes, 0};
        SF_INFO info{};
        SNDFILE* file = platform::openSndfileMemory(memory, info);
        std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
        benchmark::DoNotOptimize(sf_readf_short(file, samples.data(), info.frames));
        sf_close(file);
    }
}
BENCHMARK(BM_DecodeLibsndfileLoop)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"ogg"})
    ->Unit(benchmark::kMillisecond);

// The process-wide front on the null device, with one short effect cached.
engine::Audio* audio() {
    static engine::Audio* front = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        static platform::UserDefaults store("");
        platform::UserDefaults::replaceStandard(&store);
        std::filesystem::create_directories(folder().file("sfx"));
        zvtest::ToneSpec tone;
        tone.seconds = 1.0;
        zvtest::writeTone(folder().file("sfx/beep.wav"), tone);
        std::ofstream(folder().file("manifest.json"))
            << R"({"schemes":[{"scheme":"sfx","path":"sfx","mode":"r"}]})";
        engine::Files::get().setResourceFolder(folder().path());
        engine::Files::get().loadManifest("manifest.json");
        platform::installDesktopAudio();
        engine::Audio* a = engine::Audio::get();
        a->sound()->precache(engine::URI("sfx://beep.wav"));
        return a;
    }();
    return front;
}

void BM_Play100FromCpp(benchmark::State& state) {
    engine::SoundService* sound = audio()->sound();
    const engine::URI uri("sfx://beep.wav");
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(sound->play(uri, {}));
    state.counters["per_play"] =
        benchmark::Counter(double(state.iterations()) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Play100FromCpp)->Unit(benchmark::kMicrosecond);

void BM_Play100FromLua(benchmark::State& state) {
    audio();
    lua::initialize(false, nullptr, "scripts");
    lua_State* L = lua::state;
    lua::bindEngineModule(L);
    luaL_dostring(L, "sound = Audio.get().sound options = SoundOptions(false, 1, 8) "
                     "function frame() for i = 1, 100 do sound:play('sfx://beep.wav', options) "
                     "end end");
    for (auto _ : state) {
        lua_getglobal(L, "frame");
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.counters["per_play"] =
        benchmark::Counter(double(state.iterations()) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    lua::shutdown();
}
BENCHMARK(BM_Play100FromLua)->Unit(benchmark::kMicrosecond);

// The music player's work per main-loop turn: a pump that finds no buffer
// to refill (most turns), and a full refill of its four quarter-second
// buffers (what a seek costs; a turn refills at most that), from the 10 s
// stereo Ogg file.
void BM_StreamPumpIdle(benchmark::State& state) {
    audio();
    auto player = platform::StreamPlayer::open(tenSeconds(true));
    player->play();
    for (auto _ : state)
        player->pump();
    player->stop();
}
BENCHMARK(BM_StreamPumpIdle)->Unit(benchmark::kMicrosecond);

void BM_StreamRefillFourBuffers(benchmark::State& state) {
    audio();
    auto player = platform::StreamPlayer::open(tenSeconds(true));
    player->play();
    player->pause();
    double at = 0.0;
    for (auto _ : state) {
        player->setCurrentTime(at);
        at = at > 8.0 ? 0.0 : at + 1.0;
    }
    player->stop();
}
BENCHMARK(BM_StreamRefillFourBuffers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
