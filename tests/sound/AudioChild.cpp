// A small program the audio tests start in a process of their own, so that
// each run gets its own OpenAL configuration (driver, wave file) and its own
// preferences folder, and exits the way the game does.
//
//   sound_audio_child switches [sound-off]
//       prints "sound=<0|1> music=<0|1> silent=<0|1>", then optionally
//       switches sound off
//   sound_audio_child play BUNDLE URI SECONDS [sound-off]
//       plays the effect URI of BUNDLE (its manifest.json), keeps the main
//       loop turning until it has ended (at most 5 s) and then for SECONDS
//       more, prints "silent=<0|1> valid=<0|1>"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "sound/DesktopAudio.h"
#include "resources/Files.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const bool soundOff = std::strcmp(argv[argc - 1], "sound-off") == 0;
    if (mode == "switches") {
        platform::installDesktopAudio();
        engine::Audio* audio = engine::Audio::get();
        std::printf("sound=%d music=%d silent=%d\n", audio->sound_on(), audio->music_on(),
                    audio->silent());
        if (soundOff) audio->sound_on(false);
        return 0;
    }
    if (mode == "play" && argc >= 5) {
        engine::Files::get().setResourceFolder(argv[2]);
        engine::Files::get().loadManifest("manifest.json");
        platform::installDesktopAudio();
        engine::Audio* audio = engine::Audio::get();
        if (soundOff) audio->sound_on(false);
        engine::SoundHandlePtr handle = audio->sound()->play(engine::URI(argv[3]), {});
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (handle->playing() && std::chrono::steady_clock::now() < limit) {
            audio->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[4]));
        while (std::chrono::steady_clock::now() < end) {
            audio->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf("silent=%d valid=%d\n", audio->silent(), handle->isValid());
        return 0;
    }
    return 2;
}
