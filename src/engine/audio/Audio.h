#pragma once
// The audio front: the one process-wide owner of the sound-effect service,
// the music service and the player's two switches, which persist between
// runs under the keys kSoundOnKey and kMusicOnKey (both true on the first
// run). When no sound device can be opened (or none was installed) the
// silent services stand in, so scripts run unchanged without sound.
//
// Start-up installs the platform's settings and backend once, before the
// first get(); the first get() builds the front: it reads (or first writes)
// the switches, opens the device once, makes the services and the bridge.
// At exit the front destroys the sound service, then the music service,
// then closes the device. Main thread only.

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/MusicService.h"
#include "engine/audio/SoundEventBridge.h"
#include "engine/audio/SoundService.h"

namespace engine {

class Audio {
public:
    static constexpr const char* kSoundOnKey = "___IS_SOUND_ON";
    static constexpr const char* kMusicOnKey = "___IS_MUSIC_ON";

    // The process-wide front, built on first use from what was installed.
    static Audio* get();
    // The process-wide front when it has been built, else null (for callers
    // that must not be the ones to build it).
    static Audio* existing();
    // Sets what the process-wide front is built from (settings not owned,
    // kept for the life of the process). False, changing nothing, once the
    // front exists. Without it the front keeps the switches in memory and
    // is silent.
    static bool install(AudioSettings* settings, std::unique_ptr<AudioBackend> backend);

    // A front of its own, for tests and tools: null settings keep the
    // switches in memory, a null backend gives the silent services.
    Audio(AudioSettings* settings, std::unique_ptr<AudioBackend> backend);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Sound effects may start. Setting it stores and synchronizes the value;
    // effects already playing go on.
    bool sound_on() const { return m_soundOn; }
    void sound_on(bool value);
    // Music may play. Setting it stores and synchronizes the value, then
    // plays (true) or stops (false) the music.
    bool music_on() const { return m_musicOn; }
    void music_on(bool value);

    // Never null; owned by the front.
    MusicService* music() { return m_music.get(); }
    SoundService* sound() { return m_sound.get(); }
    // True when the silent services stand in for both.
    bool silent() const { return m_silent; }

    // The sound service's suspend, then the music service's.
    void suspendAll();
    // The music service's resume, then the sound service's.
    void resumeAll();
    // What the shell tells about the application's focus.
    SoundEventBridge& bridge() { return *m_bridge; }
    // Once per main-loop turn: streams music and delivers the ends of songs.
    void pump();

private:
    static bool readSwitch(AudioSettings* settings, const char* key);
    void storeSwitch(const char* key, bool value);

    AudioSettings* m_settings; // not owned; may be null
    bool m_soundOn = true;
    bool m_musicOn = true;
    bool m_silent = true;
    std::unique_ptr<AudioBackend> m_backend;
    std::unique_ptr<SoundService> m_sound;
    std::unique_ptr<MusicService> m_music;
    std::unique_ptr<SoundEventBridge> m_bridge;
};

} // namespace engine
