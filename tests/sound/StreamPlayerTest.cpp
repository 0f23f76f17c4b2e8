// The streaming music player on openal-soft's null device (real time), and
// the music service over it with short generated songs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "sound/MusicServiceImpl.h"
#include "sound/OpenAlBackend.h"
#include "sound/StreamPlayer.h"
#include "resources/Files.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

using platform::StreamPlayer;

// Each test gets a fresh temporary music folder, a manifest that points at it, and a new Audio on
// the OpenAL backend.
class StreamPlayerTest : public testing::Test {
protected:
    // The 0 keeps any value already in the environment; otherwise openal-soft uses its null
    // driver, so no sound card is needed but playback still runs in real time.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }

    // ToneSpec fields carry over from one file to the next: b.ogg is 0.2 s stereo at 44100 Hz,
    // long.wav is 5 s stereo 16-bit PCM, and three.wav differs from long.wav only in its three
    // channels and 0.1 s length.
    void SetUp() override {
        std::filesystem::create_directories(m_folder.file("music"));
        zvtest::ToneSpec tone;
        tone.seconds = 0.2;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("music/a.wav"), tone));
        tone.channels = 2;
        tone.rate = 44100;
        tone.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("music/b.ogg"), tone));
        tone.seconds = 5.0;
        tone.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("music/long.wav"), tone));
        tone.channels = 3;
        tone.seconds = 0.1;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("music/three.wav"), tone));
        m_folder.write("manifest.json",
                       R"({"schemes":[{"scheme":"music","path":"music","mode":"r"}]})");
        engine::Files::get().setResourceFolder(m_folder.path());
        engine::Files::get().loadManifest("manifest.json");
        m_audio =
            std::make_unique<engine::Audio>(nullptr, std::make_unique<platform::OpenAlBackend>());
        // The playlist and delegate checks below need the concrete MusicServiceImpl, not just the
        // interface music() returns.
        m_music = dynamic_cast<platform::MusicServiceImpl*>(m_audio->music());
        ASSERT_NE(m_music, nullptr);
    }
    void TearDown() override {
        // The audio and any player it holds are destroyed before the resource folder is reset for
        // the next test.
        m_audio.reset();
        engine::Files::get().setResourceFolder("");
    }

    engine::Bytes bytes(const char* name) {
        engine::Bytes data;
        // getFile's result is used without a check, so the name must be one of the files SetUp
        // wrote.
        engine::Files::get().getFile(engine::URI("music", name))->getData(data);
        return data;
    }

    // Turns the main loop (pumping `pump`) until `done`, for up to `seconds`.
    bool turnUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                   double seconds = 3.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // done is checked before the deadline, so a condition already true returns at once; each
        // turn pumps, then sleeps 5 ms.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    zvtest::TempFolder m_folder;
    std::unique_ptr<engine::Audio> m_audio;
    platform::MusicServiceImpl* m_music = nullptr;
};

TEST_F(StreamPlayerTest, OnlySoundsOfOneOrTwoChannelsOpen) {
    EXPECT_NE(StreamPlayer::open(bytes("a.wav")), nullptr);
    EXPECT_NE(StreamPlayer::open(bytes("b.ogg")), nullptr);
    // three.wav is a well-formed file refused for its three channels; the four junk bytes and the
    // empty input are refused as undecodable.
    EXPECT_EQ(StreamPlayer::open(bytes("three.wav")), nullptr);
    EXPECT_EQ(StreamPlayer::open(engine::Bytes{'n', 'o', 'p', 'e'}), nullptr);
    EXPECT_EQ(StreamPlayer::open(engine::Bytes()), nullptr);
}

TEST_F(StreamPlayerTest, ASongEndsOnceUnlessItLoops) {
    // a.wav lasts 0.2 s, so the 0.8 s window is four times its length: a looping song that had
    // ended would show up in it.
    for (bool loops : {false, true}) {
        auto player = StreamPlayer::open(bytes("a.wav"));
        ASSERT_NE(player, nullptr);
        int ends = 0;
        player->setEndHandler([&] { ++ends; });
        player->setLoops(loops);
        player->play();
        // A looping song must not end in 0.8 s; the other ends within 3 s.
        const bool ended =
            turnUntil([&] { player->pump(); }, [&] { return ends > 0; }, loops ? 0.8 : 3.0);
        EXPECT_EQ(ended, !loops);
        EXPECT_EQ(player->isPlaying(), loops);
        // One more pump lets any queued end notice arrive before ends is counted, so a second end,
        // or a late one while looping, is caught.
        player->pump();
        EXPECT_EQ(ends, loops ? 0 : 1);
    }
}

TEST_F(StreamPlayerTest, PositionPausesAndSeeks) {
    auto player = StreamPlayer::open(bytes("long.wav"));
    ASSERT_NE(player, nullptr);
    EXPECT_DOUBLE_EQ(player->duration(), 5.0);
    EXPECT_EQ(player->currentTime(), 0.0);
    player->play();
    ASSERT_TRUE(turnUntil([&] { player->pump(); }, [&] { return player->currentTime() > 0.1; }));
    player->pause();
    const double paused = player->currentTime();
    // 100 ms of real time pass while paused, and the following pump must not move the position
    // either.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player->pump();
    EXPECT_EQ(player->currentTime(), paused);
    player->setCurrentTime(1.5);
    EXPECT_NEAR(player->currentTime(), 1.5, 0.01);
    player->play();
    EXPECT_TRUE(turnUntil([&] { player->pump(); }, [&] { return player->currentTime() > 1.55; }));
    // A NaN seek does not fail; the position lands near the start, below 0.3 s.
    player->setCurrentTime(std::nan(""));
    EXPECT_LT(player->currentTime(), 0.3);
    player->stop();
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(StreamPlayerTest, ThePlaylistMovesOnByItself) {
    // With the playlist looping, the 0.2 s a.wav ends, b.ogg plays as index 1, and the list wraps
    // back to index 0 instead of stopping; only m_audio->pump() drives these moves.
    m_music->playlist_loops(true);
    m_music->addToPlaylist(engine::Song(engine::URI("music://a.wav"), false, 1.0f));
    m_music->addToPlaylist(engine::Song(engine::URI("music://b.ogg"), false, 0.5f));
    m_music->play();
    ASSERT_NE(m_music->delegate().player(), nullptr);
    auto pump = [&] { m_audio->pump(); };
    EXPECT_TRUE(turnUntil(pump, [&] { return m_music->index() == 1; }));
    EXPECT_EQ(m_music->delegate().currentSong(), engine::URI("music://b.ogg"));
    EXPECT_TRUE(turnUntil(pump, [&] { return m_music->index() == 0; }));
    EXPECT_TRUE(m_music->playing());
}

TEST_F(StreamPlayerTest, SuspendAndResumeContinueTheSong) {
    m_music->addToPlaylist(engine::Song(engine::URI("music://long.wav"), false, 1.0f));
    m_music->play();
    // The player belongs to the delegate; the test only borrows the pointer and fetches it again
    // after resume rather than trusting it to stay the same.
    auto* player = static_cast<const StreamPlayer*>(m_music->delegate().player());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(turnUntil([&] { m_audio->pump(); }, [&] { return player->currentTime() > 0.5; }));
    // Repeated calls are tolerated: two suspends still leave the song paused, and two resumes
    // leave it playing.
    m_audio->suspendAll();
    m_audio->suspendAll();
    const double at = player->currentTime();
    EXPECT_FALSE(player->isPlaying());
    m_audio->resumeAll();
    m_audio->resumeAll();
    player = static_cast<const StreamPlayer*>(m_music->delegate().player());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());
    // Near where it was (a start over would be 0.5 s or more away).
    EXPECT_NEAR(player->currentTime(), at, 0.3);
}

// The effects' own suspend pauses the effects only: the music shares the
// device and plays on. The application's suspend pauses both.
TEST_F(StreamPlayerTest, SuspendingTheEffectsLeavesTheMusicPlaying) {
    m_music->addToPlaylist(engine::Song(engine::URI("music://long.wav"), false, 1.0f));
    m_music->play();
    auto* player = static_cast<const StreamPlayer*>(m_music->delegate().player());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(turnUntil([&] { m_audio->pump(); }, [&] { return player->currentTime() > 0.2; }));
    // Suspends the effects through sound() only; the music must still advance 0.2 s past where it
    // stood.
    m_audio->sound()->suspend();
    const double at = player->currentTime();
    EXPECT_TRUE(turnUntil([&] { m_audio->pump(); },
                          [&] { return player->currentTime() > at + 0.2; }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(m_music->playing());
    // Resumes the effects so the test leaves the audio as it found it.
    m_audio->sound()->resume();
}

} // namespace
