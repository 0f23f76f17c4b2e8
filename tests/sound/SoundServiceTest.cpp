// The OpenAL sound service on openal-soft's null device (it mixes in real
// time, so "busy" sources play 10-second sounds and "finished" ones 20 ms).

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Random.h"
#include "engine/audio/Audio.h"
#include "sound/OpenAlBackend.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundServiceImpl.h"
#include "sound/SoundSource.h"
#include "resources/Files.h"
#include "support/CapturedSystemLog.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

using engine::SoundHandlePtr;
using engine::SoundOptions;
using engine::URI;

// Polls `done` for up to `seconds`.
bool waitFor(const std::function<bool()>& done, double seconds = 3.0) {
    // The deadline comes from steady_clock, so wall-clock changes cannot shorten the wait. done is
    // checked before each sleep, so a condition that is already true returns at once. A timeout
    // returns false, which lets callers ASSERT on it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The default of 8 equals the number of sources, so the copy limit never refuses a play unless a
// test lowers it.
SoundOptions options(bool loops, float priority, int occurences = 8) {
    return SoundOptions(loops, priority, occurences);
}

class SoundService : public testing::Test {
protected:
    // The last argument of 0 makes setenv keep any driver the environment already chose. Otherwise
    // openal-soft uses its null device, which needs no sound card.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }

    // The 10-second tones stay busy for the whole of any test, while the 20 ms tone finishes
    // quickly. three.wav with 3 channels and bad.wav with only a RIFF prefix exist to exercise the
    // two load failures. The manifest maps the sfx and other schemes onto their folders.
    void SetUp() override {
        std::filesystem::create_directories(m_folder.file("sfx"));
        std::filesystem::create_directories(m_folder.file("other"));
        zvtest::ToneSpec longTone;
        longTone.seconds = 10.0;
        zvtest::ToneSpec shortTone;
        shortTone.seconds = 0.02;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("sfx/long.wav"), longTone));
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("sfx/loop.wav"), longTone));
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("sfx/short.wav"), shortTone));
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("other/long.wav"), longTone));
        zvtest::ToneSpec three = shortTone;
        three.channels = 3;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("sfx/three.wav"), three));
        m_folder.write("sfx/bad.wav", "RIFF, but not a sound at all");
        m_folder.write("manifest.json", R"({"schemes":[{"scheme":"sfx","path":"sfx","mode":"r"},)"
                                        R"({"scheme":"other","path":"other","mode":"r"}]})");
        engine::Files::get().setResourceFolder(m_folder.path());
        engine::Files::get().loadManifest("manifest.json");

        // The silent check shows that the backend opened a device. The cast to SoundServiceImpl
        // reaches the sources, counters and load state that the tests inspect.
        m_audio =
            std::make_unique<engine::Audio>(nullptr, std::make_unique<platform::OpenAlBackend>());
        ASSERT_FALSE(m_audio->silent());
        m_service = dynamic_cast<platform::SoundServiceImpl*>(m_audio->sound());
        ASSERT_NE(m_service, nullptr);
    }

    void TearDown() override {
        m_audio.reset();
        engine::Files::get().setResourceFolder("");
    }

    SoundHandlePtr play(const char* uri, const SoundOptions& o = SoundOptions()) {
        return m_service->play(URI(uri), o);
    }

    // Fills the 8 sources with long sounds of the given priorities.
    std::vector<SoundHandlePtr> fill(const std::vector<float>& priorities, bool loops = false) {
        std::vector<SoundHandlePtr> handles;
        for (float p : priorities)
            handles.push_back(play("sfx://long.wav", options(loops, p)));
        return handles;
    }

    // Searches the debug log lines collected by m_sink for an exact, whole-line match.
    bool logged(const std::string& line) const {
        for (const auto& l : m_log)
            if (l == line) return true;
        return false;
    }

    zvtest::TempFolder m_folder;
    std::unique_ptr<engine::Audio> m_audio;
    platform::SoundServiceImpl* m_service = nullptr;
    std::vector<std::string> m_log;
    // m_sink is declared after m_log, so it is constructed after m_log and destroyed before it.
    // The lambda therefore never writes into a vector that has been destroyed.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_log.push_back(line); }};
};

// A handle stays valid after its sound ends and is invalidated only when its source is given to
// another play. Through an invalid handle, setters are ignored and volume reads back as 1.
TEST_F(SoundService, AHandleOutlivesItsSoundUntilTheSourcePlaysAgain) {
    SoundHandlePtr first = play("sfx://short.wav");
    ASSERT_TRUE(first->isValid());
    EXPECT_TRUE(logged("loaded audio: sfx://short.wav"));
    ASSERT_TRUE(waitFor([&] { return !first->playing(); }));
    EXPECT_TRUE(first->isValid());
    first->volume(0.5f);
    EXPECT_EQ(first->volume(), 0.5f);

    // The finished source is the first free one: the next play takes it.
    SoundHandlePtr second = play("sfx://long.wav");
    EXPECT_TRUE(second->playing());
    // stop and volume through the stale handle must leave the new sound on that source untouched.
    EXPECT_FALSE(first->isValid());
    first->stop();
    first->volume(0.25f);
    EXPECT_TRUE(second->playing());
    EXPECT_EQ(first->volume(), 1.0f);
    EXPECT_EQ(second->volume(), 1.0f); // every play starts at full gain
    EXPECT_FALSE(first->playing());

    // Stopping alone keeps the handle valid; only invalidate clears it.
    second->stop();
    EXPECT_FALSE(second->playing());
    EXPECT_TRUE(second->isValid());
    second->invalidate();
    EXPECT_FALSE(second->isValid());
}

// occurences caps the copies of one URI that play at once, counting the new play. For example, {2,
// 1} plays a second copy, {3, 3} would make a fourth and is refused, and {0, 0} refuses even the
// first copy.
TEST_F(SoundService, TheCopyLimitRefusesWithALogLine) {
    struct Case {
        int occurences;
        int playing; // copies started before
        bool plays;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{1, 1, false}, Case{2, 1, true},
                          Case{3, 3, false}, Case{8, 7, true}}) {
        // Unloading everything in sfx stops all copies, so each case starts from zero.
        m_service->unloadSounds("sfx", ".*");
        for (int i = 0; i < c.playing; ++i)
            play("sfx://long.wav");
        m_log.clear();
        SoundHandlePtr handle = play("sfx://long.wav", options(false, 0, c.occurences));
        EXPECT_EQ(handle->isValid(), c.plays) << c.occurences << " " << c.playing;
        // getOccurences counts the copies now playing, so it grows by one only when the new play
        // succeeded.
        EXPECT_EQ(m_service->getOccurences(URI("sfx://long.wav")), c.playing + (c.plays ? 1 : 0));
        if (!c.plays) {
            EXPECT_TRUE(logged("Audio: sfx://long.wav is already playing " +
                               std::to_string(c.playing) + " time(s)"));
        }
    }
}

// With every source busy at priority 0, the source to take over is drawn with randomInt. Seeding
// 1234 before both draws lets the test know in advance which of sources 0 to 7 will be lost.
TEST_F(SoundService, ANinthSoundTakesOverARandomSourceOfTheLowestPriority) {
    std::vector<SoundHandlePtr> handles = fill({0, 0, 0, 0, 0, 0, 0, 0});
    seedRandom(1234);
    const int expected = randomInt(0, 7);
    seedRandom(1234);
    SoundHandlePtr ninth = play("sfx://short.wav");
    EXPECT_TRUE(ninth->isValid());
    EXPECT_TRUE(
        logged("There are already 8 sounds playing, stopping one based on priority 0.000000"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(handles[i]->isValid(), i != expected) << i;
    // The short sound replaced one long copy, so 7 long copies remain.
    EXPECT_EQ(m_service->getOccurences(URI("sfx://long.wav")), 7);
}

TEST_F(SoundService, StealingFollowsPriority) {
    struct Case {
        std::vector<float> busy;
        float priority;
        std::vector<int> candidates; // sources that may be taken over; none: refused
    };
    // A new sound takes a random source among those of the lowest priority, and only if that
    // priority is not above its own. In the first case the lowest is 1, at sources 1 and 2, which
    // is below 1.5. In the last case all are at 3, equal to the new priority, so any source may
    // go.
    const Case cases[] = {
        {{2, 1, 1, 2, 3, 2, 2, 2}, 1.5f, {1, 2}},
        {{2, 2, 2, 2, 2, 2, 2, 2}, 1.0f, {}},
        {{2, 2, 2, 0.5f, 2, 2, 2, 2}, 5.0f, {3}},
        {{3, 3, 3, 3, 3, 3, 3, 3}, 3.0f, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        m_service->unloadSounds("sfx", ".*");
        std::vector<SoundHandlePtr> handles = fill(c.busy);
        SoundHandlePtr added = play("sfx://short.wav", options(false, c.priority));
        EXPECT_EQ(added->isValid(), !c.candidates.empty()) << c.priority;
        int taken = 0;
        for (int i = 0; i < 8; ++i)
            if (!handles[i]->isValid()) {
                ++taken;
                EXPECT_NE(std::find(c.candidates.begin(), c.candidates.end(), i),
                          c.candidates.end())
                    << "source " << i << " was taken at priority " << c.priority;
            }
        // When the play succeeds exactly one source is taken; when it is refused none is.
        EXPECT_EQ(taken, c.candidates.empty() ? 0 : 1);
        if (c.candidates.empty()) {
            EXPECT_EQ(m_service->getOccurences(URI("sfx://long.wav")), 8);
        }
    }
}

// Looping sources are never taken, even by priority 100 against 0. The refusal logs one line and
// then a line for each source with its URI, and it returns an invalid handle whose volume reads 1.
TEST_F(SoundService, LoopingSoundsAreNeverTakenOver) {
    fill({0, 0, 0, 0, 0, 0, 0, 0}, true);
    SoundHandlePtr refused = play("sfx://short.wav", options(false, 100));
    EXPECT_FALSE(refused->isValid());
    EXPECT_FALSE(refused->playing());
    EXPECT_EQ(refused->volume(), 1.0f);
    EXPECT_TRUE(logged("Audio: No sound source available. There must alread be 8 looping sounds "
                       "playing."));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(logged("Audio: " + std::to_string(i) + ") sfx://long.wav"));
    EXPECT_EQ(m_service->getOccurences(URI("sfx://long.wav")), 8);
}

// precache loads short.wav without playing it, so three sounds are loaded. The pattern "(" does
// not compile and unloads nothing. "l.*" matches long.wav but not short.wav, and stops sounds
// playing from what it unloads. The other scheme is untouched until unloadSound names it.
TEST_F(SoundService, UnloadingStopsAndForgetsWhatMatches) {
    SoundHandlePtr sfx = play("sfx://long.wav");
    SoundHandlePtr other = play("other://long.wav");
    m_service->precache(URI("sfx://short.wav"));
    ASSERT_EQ(m_service->loadedCount(), 3u);

    m_service->unloadSounds("sfx", "("); // does not compile: nothing goes
    EXPECT_EQ(m_service->loadedCount(), 3u);
    EXPECT_TRUE(sfx->playing());

    m_service->unloadSounds("sfx", "l.*");
    EXPECT_FALSE(sfx->playing());
    EXPECT_TRUE(other->playing());
    EXPECT_FALSE(m_service->isLoaded(URI("sfx://long.wav")));
    EXPECT_TRUE(m_service->isLoaded(URI("sfx://short.wav")));
    EXPECT_TRUE(logged("unloaded audio: sfx://long.wav"));

    m_service->unloadSound(URI("other://long.wav"));
    EXPECT_FALSE(other->playing());
    EXPECT_FALSE(m_service->isLoaded(URI("other://long.wav")));

    // A later play loads it again.
    m_log.clear();
    // Unloading left no trace: the next play loads the file afresh and logs it.
    EXPECT_TRUE(play("sfx://long.wav")->playing());
    EXPECT_TRUE(logged("loaded audio: sfx://long.wav"));
}

// The pattern must match the whole path. "l.*\\.wav" takes long.wav and loop.wav, but not
// short.wav or anything under another scheme. A second precache finds both loaded and logs
// nothing.
TEST_F(SoundService, PrecacheLoadsWhatMatchesTheWholePath) {
    m_service->precache("sfx", "l.*\\.wav");
    EXPECT_TRUE(m_service->isLoaded(URI("sfx://long.wav")));
    EXPECT_TRUE(m_service->isLoaded(URI("sfx://loop.wav")));
    EXPECT_FALSE(m_service->isLoaded(URI("sfx://short.wav")));
    EXPECT_FALSE(m_service->isLoaded(URI("other://long.wav")));
    m_log.clear();
    m_service->precache("sfx", "l.*\\.wav"); // loaded once
    EXPECT_TRUE(m_log.empty());
}

// A missing file gives a valid handle that never plays. The failure is remembered, so a second
// play writes no new system-log line. unloadSound forgets the failure, and the next play tries
// again, giving 2 lines.
TEST_F(SoundService, ASoundThatDoesNotLoadIsSilentAndNotRetried) {
    zvtest::CapturedSystemLog system;
    SoundHandlePtr missing = play("sfx://missing.wav");
    EXPECT_TRUE(missing->isValid());
    EXPECT_FALSE(missing->playing());
    EXPECT_EQ(system.lines,
              std::vector<std::string>{"Audio: File not found for URI: sfx://missing.wav"});
    play("sfx://missing.wav");
    EXPECT_EQ(system.lines.size(), 1u);
    m_service->unloadSound(URI("sfx://missing.wav"));
    play("sfx://missing.wav");
    EXPECT_EQ(system.lines.size(), 2u);

    struct Case {
        const char* uri;
        const char* printed;
    };
    for (const Case& c :
         {Case{"sfx://three.wav",
               "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo\n"},
          Case{"sfx://bad.wav", "Audio: ExtAudioFileOpenURL FAILED, Error = "}}) {
        testing::internal::CaptureStdout();
        SoundHandlePtr handle = play(c.uri);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
        EXPECT_TRUE(handle->isValid());
        EXPECT_FALSE(handle->playing());
        EXPECT_TRUE(logged(std::string("Audio: Could not load file: ") + c.uri +
                           "\nAt path: " + std::filesystem::canonical(m_folder.path()).string() +
                           "/sfx/" + (c.uri + 6)))
            << c.uri;
    }
}

// With sound off, a play starts nothing and counts no copy, yet source 0 is still given the loaded
// buffer. Turning sound back on lets the next play start.
TEST_F(SoundService, WithSoundSwitchedOffNothingStarts) {
    m_audio->sound_on(false);
    SoundHandlePtr handle = play("sfx://long.wav");
    EXPECT_FALSE(handle->playing());
    EXPECT_EQ(m_service->getOccurences(URI("sfx://long.wav")), 0);
    EXPECT_EQ(m_service->source(0).buffer()->uri(), URI("sfx://long.wav"));
    m_audio->sound_on(true);
    EXPECT_TRUE(play("sfx://long.wav")->playing());
}

// The offset has to move before suspending, so that a pause can be told apart from a source that
// never started. Repeated suspend and resume calls change nothing. A paused handle still reports
// playing. A sound started while suspended takes source 1 and stays at offset 0 until resume.
TEST_F(SoundService, SuspendPausesWhatIsHeardAndResumeContinuesIt) {
    SoundHandlePtr handle = play("sfx://long.wav");
    const ALuint source = m_service->source(0).source();
    auto offset = [&] {
        ALint samples = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &samples);
        return samples;
    };
    ASSERT_TRUE(waitFor([&] { return offset() > 0; }));
    m_audio->suspendAll();
    m_audio->suspendAll(); // harmless
    EXPECT_TRUE(m_service->suspended());
    const ALint paused = offset();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(offset(), paused);
    EXPECT_TRUE(handle->playing()); // it will go on
    // An effect started meanwhile waits with the others.
    SoundHandlePtr later = play("sfx://long.wav");
    const ALuint laterSource = m_service->source(1).source();
    ALint laterOffset = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    alGetSourcei(laterSource, AL_SAMPLE_OFFSET, &laterOffset);
    EXPECT_EQ(laterOffset, 0);
    EXPECT_TRUE(later->playing());
    EXPECT_EQ(m_service->getOccurences(URI("sfx://long.wav")), 2);
    m_audio->resumeAll();
    m_audio->resumeAll(); // harmless
    EXPECT_FALSE(m_service->suspended());
    EXPECT_TRUE(waitFor([&] { return offset() > paused; }));
    EXPECT_TRUE(waitFor([&] {
        alGetSourcei(laterSource, AL_SAMPLE_OFFSET, &laterOffset);
        return laterOffset > 0;
    }));
}

TEST_F(SoundService, HandleSettersKeepWhatTheDeviceAccepts) {
    SoundHandlePtr handle = play("sfx://long.wav", options(false, 2));
    EXPECT_EQ(handle->priority(), 2.0f);
    handle->priority(4.0f);
    EXPECT_EQ(handle->priority(), 4.0f);
    struct Case {
        float value;
        float volume; // read back after setting the volume to value
        float pitch;  // the same for the pitch
    };
    const float nan = std::nanf("");
    for (const Case& c : {Case{0.5f, 0.5f, 0.5f}, Case{nan, 0.5f, 0.5f}, Case{-1.0f, 0.5f, 0.5f},
                          Case{2.0f, 2.0f, 2.0f}, Case{0.0f, 0.0f, 0.0f}}) {
        handle->volume(c.value);
        handle->pitch(c.value);
        EXPECT_EQ(handle->volume(), c.volume) << c.value;
        EXPECT_EQ(handle->pitch(), c.pitch) << c.value;
    }
    handle->loops(true);
    EXPECT_TRUE(handle->loops());
    handle->position(Vector3<float>(1, 2, 3));
    EXPECT_EQ(handle->position().z, 3.0f);
    handle->position(Vector3<float>(nan, 5, 3));
    // A position with a NaN component is rejected whole, so y stays 2 from the previous position.
    EXPECT_EQ(handle->position().y, 2.0f); // refused whole

    // The listener position goes straight to OpenAL, so it is read back with alGetListener3f.
    m_service->setListenerPosition(Vector3<float>(4, 5, 6));
    ALfloat x = 0, y = 0, z = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(z, 6.0f);
}

// The default tone is mono 16-bit at 22050 Hz. Ten seconds is 220500 frames of 2 bytes, or 441000
// bytes. The play after precache reuses that buffer on source 0.
TEST_F(SoundService, BuffersHoldTheirFormatAndSize) {
    m_service->precache(URI("sfx://long.wav"));
    SoundHandlePtr handle = play("sfx://long.wav");
    const platform::SoundBuffer* buffer = m_service->source(0).buffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->loaded());
    EXPECT_NE(buffer->buffer(), 0u);
    EXPECT_EQ(buffer->format(), AL_FORMAT_MONO16);
    EXPECT_EQ(buffer->rate(), 22050);
    EXPECT_EQ(buffer->size(), 2 * 220500);
}

} // namespace
