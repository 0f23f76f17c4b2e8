// Sequences of sound and music operations, read from the input, against the
// real services on openal-soft's null device (the silent ones when no device
// opens): plays with any options (NaN and infinite priorities, any copy
// limit), handle calls on handles old and new, unloading by URI and by
// pattern (bad patterns too), precaching, listener moves, suspend and
// resume in any order, the switches, and the playlist driven through every
// call with the main loop pumped between. Nothing may crash or touch freed
// memory; the copy count never exceeds the 8 sources.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "system/SystemLog.h"
#include "sound/OpenAlBackend.h"
#include "resources/Files.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

const char* const kSounds[] = {"sfx://short.wav", "sfx://long.wav", "sfx://bad.wav",
                               "sfx://missing.wav", "other://short.wav"};
const char* const kSongs[] = {"music://a.wav", "music://b.wav", "music://missing.wav",
                              "music://bad.wav"};
const char* const kPatterns[] = {".*", "s.*", "(", "long\\.wav", "", "[a-z]+\\.wav"};
const char* const kSchemes[] = {"sfx", "other", "music", ""};

engine::Audio& audio() {
    // The folder is a function-local static, so the tone files and manifest are written once per
    // process and every later input shares them.
    static zvtest::TempFolder folder;
    // The lambda runs once, on the first input, and everything it sets up (driver choice, silenced
    // log, redirected stdout, registered schemes) stays in force for all later inputs.
    static std::unique_ptr<engine::Audio> front = [] {
        // The last argument 0 keeps any driver already set in the environment, so a run can still
        // pick another openal-soft backend.
        setenv("ALSOFT_DRIVERS", "null", 0);
        platform::setSystemLogSink([](const std::string&) {});
        // If stdout cannot be pointed at /dev/null, the run aborts rather than going on with
        // output enabled.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        for (const char* dir : {"sfx", "other", "music"})
            std::filesystem::create_directories(folder.file(dir));
        // One ToneSpec is changed step by step, so each setting carries forward: short.wav files
        // last 0.02 s, a.wav 0.1 s, b.wav 0.1 s in 2 channels, and long.wav 0.5 s, still in 2
        // channels.
        zvtest::ToneSpec tone;
        tone.seconds = 0.02;
        zvtest::writeTone(folder.file("sfx/short.wav"), tone);
        zvtest::writeTone(folder.file("other/short.wav"), tone);
        tone.seconds = 0.1;
        zvtest::writeTone(folder.file("music/a.wav"), tone);
        tone.channels = 2;
        zvtest::writeTone(folder.file("music/b.wav"), tone);
        tone.seconds = 0.5;
        zvtest::writeTone(folder.file("sfx/long.wav"), tone);
        // bad.wav holds only a 16-byte header fragment, and music's bad.wav is plain text, so both
        // are present on disk but cannot be decoded.
        folder.write("sfx/bad.wav", "RIFF....WAVEfmt ");
        folder.write("music/bad.wav", "not a song");
        // The manifest maps each of the three schemes to its subfolder, read-only; missing.wav is
        // never written in any of them.
        folder.write("manifest.json", R"({"schemes":[{"scheme":"sfx","path":"sfx","mode":"r"},)"
                                      R"({"scheme":"other","path":"other","mode":"r"},)"
                                      R"({"scheme":"music","path":"music","mode":"r"}]})");
        // Files are set up before the Audio object is built, and the manifest is named relative to
        // the folder registered here.
        engine::Files::get().setResourceFolder(folder.path());
        engine::Files::get().loadManifest("manifest.json");
        return std::make_unique<engine::Audio>(nullptr,
                                               std::make_unique<platform::OpenAlBackend>());
    }();
    return *front;
}

// Reads past the end return 0, so an operation that starts on the last byte still gets all its
// arguments, as zeros.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    template <class T, size_t N>
    T pick(T (&table)[N]) {
        return table[byte() % N];
    }
    float number() {
        // One byte picks the kind; for kinds 4 to 7 a second byte divided by 32 gives 0 to
        // 7.96875, so bytes 5 then 64 give 2.0.
        switch (byte() % 8) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -std::numeric_limits<float>::infinity();
        case 3:
            return -1.0f;
        default:
            return static_cast<float>(byte()) / 32.0f;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Audio& front = audio();
    engine::SoundService& sound = *front.sound();
    engine::MusicService& music = *front.music();
    // Handles from play live here until the input ends, so later operations may act on handles
    // that were stopped, invalidated or unloaded.
    std::vector<engine::SoundHandlePtr> handles;
    Reader in{data, size};
    for (int op = 0; op < 64 && in.more(); ++op) {
        // A selector byte is read only when there is a handle, so the same bytes can decode into
        // different operations depending on earlier plays.
        engine::SoundHandle* handle =
            handles.empty() ? nullptr : handles[in.byte() % handles.size()].get();
        // 24 cases: 0 and 1 both play, which makes play twice as likely, and only 23 reaches the
        // default pump.
        switch (in.byte() % 24) {
        case 0:
        case 1: {
            const engine::URI uri(in.pick(kSounds));
            // The copy limit is byte % 12 - 2, giving -2 to 9: byte 0 gives -2 and byte 11 gives
            // 9.
            engine::SoundOptions options(in.byte() & 1, in.number(),
                                         static_cast<int>(in.byte() % 12) - 2);
            engine::SoundHandlePtr played = sound.play(uri, options);
            // Play must return a handle for every URI in kSounds, including missing, undecodable
            // and other-scheme ones.
            if (!played) std::abort();
            handles.push_back(played);
            if (sound.getOccurences(uri) > 8) std::abort();
            break;
        }
        case 2:
            if (handle) handle->stop();
            break;
        case 3:
            if (handle) handle->volume(in.number());
            break;
        case 4:
            if (handle) handle->pitch(in.number());
            break;
        case 5:
            if (handle) handle->loops(in.byte() & 1);
            break;
        case 6:
            // C++ leaves the order of argument evaluation unspecified, so which input byte becomes
            // x, y or z depends on the compiler.
            if (handle) handle->position(Vector3<float>(in.number(), in.number(), in.number()));
            break;
        case 7:
            if (handle) handle->priority(in.number());
            break;
        case 8:
            if (handle) handle->invalidate();
            break;
        case 9:
            // Only the getters are called and their results discarded, which exercises reading
            // state from stale or invalidated handles.
            if (handle) {
                handle->isValid();
                handle->playing();
                handle->volume();
                handle->position();
            }
            break;
        case 10:
            sound.unloadSound(engine::URI(in.pick(kSounds)));
            break;
        case 11:
            sound.unloadSounds(in.pick(kSchemes), in.pick(kPatterns));
            break;
        case 12:
            sound.precache(in.pick(kSchemes), in.pick(kPatterns));
            break;
        case 13:
            sound.precache(engine::URI(in.pick(kSounds)));
            break;
        case 14:
            sound.setListenerPosition(Vector3<float>(in.number(), in.number(), in.number()));
            break;
        case 15:
            (in.byte() & 1) ? front.suspendAll() : front.resumeAll();
            break;
        case 16:
            (in.byte() & 1) ? front.bridge().onAppInactive() : front.bridge().onAppActive();
            break;
        case 17:
            front.sound_on(in.byte() & 1);
            break;
        case 18:
            front.music_on(in.byte() & 1);
            break;
        case 19:
            music.addToPlaylist(
                engine::Song(engine::URI(in.pick(kSongs)), in.byte() & 1, in.number()));
            break;
        case 20:
            music.clearPlaylist();
            break;
        case 21:
            music.playlist_loops(in.byte() & 1);
            break;
        case 22:
            switch (in.byte() % 5) {
            case 0:
                music.play();
                break;
            case 1:
                music.pause();
                break;
            case 2:
                music.stop();
                break;
            case 3:
                music.next();
                break;
            default:
                (in.byte() & 1) ? music.suspend() : music.resume();
                break;
            }
            break;
        default:
            front.pump();
            break;
        }
    }
    // Back to a known state for the next input.
    front.resumeAll();
    front.sound_on(true);
    front.music_on(true);
    music.clearPlaylist();
    sound.unloadSounds("sfx", ".*");
    sound.unloadSounds("other", ".*");
    return 0;
}
