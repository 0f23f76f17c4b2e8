/*
 * Tests how Audio reads and stores the sound and music switches through an AudioSettings, and how
 * it gets its sound and music services from an AudioBackend. When there is no backend or open()
 * fails, Audio falls back to the silent nullaudio services. Every fake pushes onto one shared
 * Calls vector, so a test can compare the exact order of opening, suspending, resuming, pumping
 * and destruction across the backend and both services.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudio.h"

namespace {

using engine::Audio;

// Switches in memory, counting synchronizations.
struct FakeSettings : engine::AudioSettings {
    // A missing key reads as false, but hasObject still tells it apart from a stored false; the
    // first-launch test relies on that difference.
    std::map<std::string, bool> values;
    // One count for each synchronize() call, so tests can check how often Audio flushes the
    // settings.
    int synchronized = 0;
    bool hasObject(const std::string& key) const override { return values.count(key) != 0; }
    bool boolForKey(const std::string& key) const override {
        auto found = values.find(key);
        return found != values.end() && found->second;
    }
    void setBool(const std::string& key, bool value) override { values[key] = value; }
    void synchronize() override { ++synchronized; }
};

using Calls = std::vector<std::string>;

// Only suspend, resume and destruction are recorded; every other call falls through to the silent
// implementation.
struct RecordingSound : engine::nullaudio::SoundServiceImpl {
    explicit RecordingSound(Calls& calls) : calls(calls) {}
    ~RecordingSound() override { calls.push_back("~sound"); }
    void suspend() override { calls.push_back("sound.suspend"); }
    void resume() override { calls.push_back("sound.resume"); }
    // This is a reference, not a copy, so each test declares its Calls vector before the Audio
    // that owns these services.
    Calls& calls;
};

struct RecordingMusic : engine::nullaudio::MusicServiceImpl {
    explicit RecordingMusic(Calls& calls) : calls(calls) {}
    ~RecordingMusic() override { calls.push_back("~music"); }
    void play() override { calls.push_back("music.play"); }
    void stop() override { calls.push_back("music.stop"); }
    void suspend() override { calls.push_back("music.suspend"); }
    void resume() override { calls.push_back("music.resume"); }
    Calls& calls;
};

struct FakeBackend : engine::AudioBackend {
    // opens sets what open() returns, which picks between the recording services and the silent
    // fallback.
    FakeBackend(Calls& calls, bool opens) : calls(calls), opens(opens) {}
    ~FakeBackend() override { calls.push_back("~backend"); }
    bool open() override {
        calls.push_back("open");
        return opens;
    }
    std::unique_ptr<engine::SoundService> makeSoundService(Audio&) override {
        return std::make_unique<RecordingSound>(calls);
    }
    std::unique_ptr<engine::MusicService> makeMusicService(Audio&) override {
        return std::make_unique<RecordingMusic>(calls);
    }
    void pump() override { calls.push_back("pump"); }
    Calls& calls;
    bool opens;
};

// Empty settings make both switches read true and get written back, yet synchronize() is not
// called. The keys are checked here by their literal names.
TEST(AudioFront, FirstLaunchWritesBothSwitchesTrueWithoutSynchronizing) {
    FakeSettings settings;
    Audio audio(&settings, nullptr);
    EXPECT_TRUE(audio.sound_on());
    EXPECT_TRUE(audio.music_on());
    EXPECT_EQ(settings.values,
              (std::map<std::string, bool>{{"___IS_SOUND_ON", true}, {"___IS_MUSIC_ON", true}}));
    EXPECT_EQ(settings.synchronized, 0);
}

// All four stored combinations are tried, each with fresh settings and a fresh Audio.
TEST(AudioFront, StoredSwitchesAreRead) {
    for (bool sound : {false, true})
        for (bool music : {false, true}) {
            FakeSettings settings;
            settings.values = {{Audio::kSoundOnKey, sound}, {Audio::kMusicOnKey, music}};
            Audio audio(&settings, nullptr);
            EXPECT_EQ(audio.sound_on(), sound);
            EXPECT_EQ(audio.music_on(), music);
        }
}

TEST(AudioFront, SettingASwitchStoresAndSynchronizes) {
    Calls calls;
    FakeSettings settings;
    Audio audio(&settings, std::make_unique<FakeBackend>(calls, true));
    // Drops the "open" recorded by the constructor, so only the calls made by the setters below
    // remain.
    calls.clear();
    audio.sound_on(false);
    EXPECT_FALSE(audio.sound_on());
    EXPECT_FALSE(settings.values["___IS_SOUND_ON"]);
    EXPECT_EQ(settings.synchronized, 1);
    EXPECT_TRUE(calls.empty()); // effects already playing go on
    // Each setter call synchronizes once, giving 3 in total. Turning music off and on again
    // reaches the music service as stop then play, while the sound switch reaches no service.
    audio.music_on(false);
    audio.music_on(true);
    EXPECT_TRUE(settings.values["___IS_MUSIC_ON"]);
    EXPECT_EQ(settings.synchronized, 3);
    EXPECT_EQ(calls, (Calls{"music.stop", "music.play"}));
}

TEST(AudioFront, WithoutSettingsTheSwitchesLiveInMemory) {
    // With null settings nothing is stored, yet the values set are still what the getters return.
    Audio audio(nullptr, nullptr);
    audio.sound_on(false);
    audio.music_on(false);
    EXPECT_FALSE(audio.sound_on());
    EXPECT_FALSE(audio.music_on());
}

// open() fails, so neither service factory is used: the only call recorded is "open", and both
// services are the silent kind rather than the recording ones.
TEST(AudioFront, ADeviceThatDoesNotOpenGivesTheSilentServices) {
    Calls calls;
    Audio audio(nullptr, std::make_unique<FakeBackend>(calls, false));
    EXPECT_TRUE(audio.silent());
    EXPECT_NE(dynamic_cast<engine::nullaudio::SoundServiceImpl*>(audio.sound()), nullptr);
    EXPECT_EQ(dynamic_cast<RecordingSound*>(audio.sound()), nullptr);
    EXPECT_NE(dynamic_cast<engine::nullaudio::MusicServiceImpl*>(audio.music()), nullptr);
    EXPECT_EQ(calls, (Calls{"open"}));

    Audio none(nullptr, nullptr);
    EXPECT_TRUE(none.silent());
    // With no backend at all, pump() must not fail.
    none.pump(); // nothing to pump
}

TEST(AudioFront, SuspendResumeAndTheBridgeKeepTheirOrder) {
    Calls calls;
    {
        // The inner scope destroys audio before the check, so the last three entries show both
        // services destroyed before the backend. Suspending goes sound then music, resuming goes
        // music then sound, and the bridge's inactive and active calls follow the same order.
        Audio audio(nullptr, std::make_unique<FakeBackend>(calls, true));
        EXPECT_FALSE(audio.silent());
        audio.suspendAll();
        audio.resumeAll();
        audio.bridge().onAppInactive();
        audio.bridge().onAppActive();
        audio.pump();
    }
    EXPECT_EQ(calls, (Calls{"open", "sound.suspend", "music.suspend", "music.resume",
                            "sound.resume", "sound.suspend", "music.suspend", "music.resume",
                            "sound.resume", "pump", "~sound", "~music", "~backend"}));
}

TEST(AudioFront, SilentServicesAnswerNeutralValues) {
    engine::nullaudio::SoundServiceImpl sound;
    // The silent handle is not null but is invalid. Volume, pitch, loops and position ignore what
    // they are set to and read back neutral values; only priority keeps its value. Each play()
    // returns a new handle, and occurrences count as 0.
    engine::SoundHandlePtr handle = sound.play(engine::URI("sfx://a.wav"), engine::SoundOptions());
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->isValid());
    EXPECT_FALSE(handle->playing());
    handle->volume(0.25f);
    handle->pitch(2.0f);
    handle->loops(true);
    handle->position(Vector3<float>(1, 2, 3));
    EXPECT_EQ(handle->volume(), 1.0f);
    EXPECT_EQ(handle->pitch(), 1.0f);
    EXPECT_FALSE(handle->loops());
    EXPECT_EQ(handle->position().x, 0.0f);
    handle->priority(3.0f);
    EXPECT_EQ(handle->priority(), 3.0f);
    EXPECT_EQ(sound.getOccurences(engine::URI("sfx://a.wav")), 0);
    EXPECT_NE(sound.play(engine::URI("sfx://a.wav"), engine::SoundOptions()), handle);

    engine::nullaudio::MusicServiceImpl music;
    music.playlist_loops(true);
    EXPECT_FALSE(music.playlist_loops());
}

// occurences defaults to 8, and a default Song has no valid uri.
TEST(AudioFront, ValueTypesDefaults) {
    const engine::SoundOptions options;
    EXPECT_FALSE(options.loops);
    EXPECT_EQ(options.priority, 0.0f);
    EXPECT_EQ(options.occurences, 8);
    const engine::Song song;
    EXPECT_FALSE(song.uri.isValid());
    EXPECT_FALSE(song.loops);
    EXPECT_EQ(song.volume, 1.0f);
}

} // namespace
