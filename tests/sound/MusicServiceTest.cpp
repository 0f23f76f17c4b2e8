// The music service's logic over fake players: the playlist, the ends of
// songs, the switch, suspend and resume. The songs' files hold only their
// names; a fake player stands for the song.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "resources/Files.h"
#include "sound/MusicServiceImpl.h"
#include "support/CapturedSystemLog.h"
#include "support/TempFolder.h"

namespace {

using engine::Song;
using engine::URI;
using platform::MusicPlayer;

// Declared ahead because World keeps pointers to players.
struct FakePlayer;

// What the fakes did, in order, and the players alive now.
struct World {
    // Entries look like "a.play"; setCurrentTime logs tenths of a second, so 1.5 s is written
    // "a.time=15".
    std::vector<std::string> calls;
    // Filled and emptied by each FakePlayer's constructor and destructor, so its size counts the
    // players the service still owns.
    std::vector<FakePlayer*> alive;
};

struct FakePlayer : MusicPlayer {
    FakePlayer(World& world, std::string name) : world(world), name(std::move(name)) {
        world.alive.push_back(this);
    }
    ~FakePlayer() override {
        world.alive.erase(std::find(world.alive.begin(), world.alive.end(), this));
    }
    void play() override {
        playing = true;
        world.calls.push_back(name + ".play");
    }
    void pause() override {
        playing = false;
        world.calls.push_back(name + ".pause");
    }
    void stop() override {
        playing = false;
        time = 0;
        world.calls.push_back(name + ".stop");
    }
    void setLoops(bool value) override { loops = value; }
    void setVolume(float value) override { volume = value; }
    double currentTime() const override { return time; }
    void setCurrentTime(double seconds) override {
        time = seconds;
        // int(seconds * 10) truncates: 1.5 gives 15, while 0.05 would give 0.
        world.calls.push_back(name + ".time=" + std::to_string(int(seconds * 10)));
    }
    void setEndHandler(EndHandler handler) override { onEnd = std::move(handler); }
    // Reports the end, as a real player does, from inside its own call; the
    // player must still be alive after the handler returns. A looping
    // player, like the real one, starts again instead and reports nothing.
    void pump() override {
        // endNow is cleared first, so one request reports at most one end, however many pumps
        // follow.
        if (!endNow) return;
        endNow = false;
        if (loops) {
            time = 0;
            return;
        }
        playing = false;
        if (onEnd) onEnd();
        // Set only after the handler returns, so seeing it true shows the player survived
        // reporting its own end.
        pumpedAfterEnd = true;
    }

    World& world;
    std::string name;
    bool playing = false;
    bool loops = false;
    float volume = 1.0f;
    double time = 0.0;
    bool endNow = false;
    bool pumpedAfterEnd = false;
    EndHandler onEnd;
};

// A backend whose only service is the music service over fake players.
struct MusicOnlyBackend : engine::AudioBackend {
    explicit MusicOnlyBackend(World& world) : world(world) {}
    bool open() override { return true; }
    std::unique_ptr<engine::SoundService> makeSoundService(engine::Audio&) override {
        // No sound service; these tests use the front only for music.
        return nullptr;
    }
    std::unique_ptr<engine::MusicService> makeMusicService(engine::Audio& front) override {
        World* w = &world;
        auto music = std::make_unique<platform::MusicServiceImpl>(
            front, [w](std::unique_ptr<engine::FileStream> stream) -> std::unique_ptr<MusicPlayer> {
                // A song file holds just its name, so the whole stream is read as the player's
                // name; a short read yields no player.
                std::string name(stream ? size_t(stream->size()) : 0, '\0');
                if (stream && stream->readAt(0, name.data(), name.size()) != int64_t(name.size()))
                    return nullptr;
                // The contents of bad.ogg, which stand for a file that does not decode.
                if (name == "undecodable") return nullptr;
                return std::make_unique<FakePlayer>(*w, name);
            });
        // Kept so the fixture can reach the concrete service, which the Audio constructor builds
        // through this method, as the check after constructing it shows.
        service = music.get();
        return music;
    }
    // Forwards the main loop's pump to the music service, which in turn reaches the current
    // player's pump.
    void pump() override { service->pump(); }
    World& world;
    platform::MusicServiceImpl* service = nullptr;
};

class MusicService : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_folder.file("music"));
        // Each song file contains its own name, which becomes its player's name.
        for (const char* name : {"a", "b", "c"})
            m_folder.write(std::string("music/") + name + ".ogg", name);
        m_folder.write("music/bad.ogg", "undecodable");
        m_folder.write("manifest.json",
                       R"({"schemes":[{"scheme":"music","path":"music","mode":"r"}]})");
        engine::Files::get().setResourceFolder(m_folder.path());
        engine::Files::get().loadManifest("manifest.json");
        auto backend = std::make_unique<MusicOnlyBackend>(m_world);
        // The raw pointer is taken before the move, because ownership passes to the Audio front.
        MusicOnlyBackend* raw = backend.get();
        m_audio = std::make_unique<engine::Audio>(nullptr, std::move(backend));
        m_music = raw->service;
        ASSERT_EQ(m_audio->music(), m_music);
    }
    void TearDown() override {
        // Destroys the service and its players before the resource folder is cleared; their
        // destructors touch m_world, which is declared before m_audio and so outlives it.
        m_audio.reset();
        engine::Files::get().setResourceFolder("");
    }

    void add(const char* name, bool loops = false, float volume = 1.0f) {
        m_music->addToPlaylist(Song(URI(std::string("music://") + name + ".ogg"), loops, volume));
    }
    // Null when no song is loaded, for example after a stop, with music off, or for a missing or
    // undecodable song.
    FakePlayer* player() const { return static_cast<FakePlayer*>(m_music->delegate().player()); }
    // The current player reaches its end; the main loop turns once.
    void endSong() {
        ASSERT_NE(player(), nullptr);
        player()->endNow = true;
        // One turn of the main loop, in which the current player reports the end it was told to
        // reach.
        m_audio->pump();
    }
    std::string playing() const {
        FakePlayer* p = player();
        // Empty both when there is no player and when the player is paused or stopped.
        return p && p->playing ? p->name : "";
    }

    zvtest::TempFolder m_folder;
    World m_world;
    std::unique_ptr<engine::Audio> m_audio;
    platform::MusicServiceImpl* m_music = nullptr;
};

TEST_F(MusicService, TheEndOfASongPlaysTheNextAndAPlaylistMayLoop) {
    // The same steps run twice, once with a looping playlist and once without, clearing the
    // playlist in between.
    for (bool loops : {true, false}) {
        m_music->clearPlaylist();
        m_music->playlist_loops(loops);
        add("a");
        add("b");
        m_music->play();
        EXPECT_EQ(playing(), "a");
        endSong();
        EXPECT_EQ(playing(), "b");
        EXPECT_EQ(m_music->index(), 1);
        endSong();
        if (loops) {
            EXPECT_EQ(playing(), "a");
            EXPECT_EQ(m_music->index(), 0);
        } else {
            // Past the end: nothing sounds, yet the service still plays.
            EXPECT_EQ(playing(), "");
            // Index 2 is one past the last of the two songs.
            EXPECT_EQ(m_music->index(), 2);
            EXPECT_TRUE(m_music->playing());
        }
    }
}

// The end handler runs inside the player's own pump, but the service only moves on at the next
// pump of the front; the old player is then released, leaving one alive.
TEST_F(MusicService, TheEndIsDeliveredAfterThePlayersOwnCallReturned) {
    add("a");
    add("b");
    m_music->play();
    FakePlayer* first = player();
    first->endNow = true;
    first->pump(); // the player reports from inside its own call...
    EXPECT_TRUE(first->pumpedAfterEnd);
    EXPECT_EQ(player(), first); // ...and is still the player
    m_audio->pump();            // the main loop moves on
    EXPECT_EQ(playing(), "b");
    EXPECT_EQ(m_world.alive.size(), 1u);
}

TEST_F(MusicService, AStoppedOrReplacedPlayerReportsNoEnd) {
    add("a");
    add("b");
    m_music->play();
    player()->endNow = true;
    // The end is reported first and the song stopped afterwards, so the pending end must be
    // dropped rather than advance the index.
    player()->onEnd(); // reported, then the song is stopped before the main loop turns
    m_music->stop();
    m_audio->pump();
    EXPECT_EQ(m_music->index(), 0);
    EXPECT_EQ(playing(), "");
}

// With no songs, play only sets the flag: no player is made and none of the fakes is called; next
// makes none either.
TEST_F(MusicService, PlayOnAnEmptyPlaylistOnlyMarksPlaying) {
    m_music->play();
    EXPECT_TRUE(m_music->playing());
    EXPECT_TRUE(m_world.calls.empty());
    m_music->next();
    EXPECT_TRUE(m_world.alive.empty());
}

TEST_F(MusicService, TheMusicSwitchStopsAndStarts) {
    add("a");
    m_music->play();
    // Music off drops the player and clears playing; a later play only marks playing until music
    // comes back on and the first song starts.
    m_audio->music_on(false);
    EXPECT_EQ(player(), nullptr);
    EXPECT_FALSE(m_music->playing());
    m_music->play(); // marked playing, silent
    EXPECT_TRUE(m_music->playing());
    EXPECT_EQ(player(), nullptr);
    m_audio->music_on(true);
    EXPECT_EQ(playing(), "a");
}

TEST_F(MusicService, SuspendPausesAndResumeContinuesWhereItWas) {
    add("a");
    m_music->play();
    player()->time = 1.5;
    m_music->suspend();
    // A second suspend must not overwrite the saved state.
    m_music->suspend(); // changes nothing
    EXPECT_TRUE(m_music->suspended());
    EXPECT_EQ(playing(), "");
    m_world.calls.clear();
    m_music->resume();
    // Resume stops, plays and then sets the saved time, so the song continues from 1.5 s, written
    // as time=15.
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"a.stop", "a.play", "a.time=15"}));
    EXPECT_EQ(playing(), "a");
    EXPECT_EQ(player()->time, 1.5);
    m_world.calls.clear();
    m_music->resume(); // not suspended: nothing
    EXPECT_TRUE(m_world.calls.empty());

    // Suspended while stopped: resume starts nothing.
    m_music->stop();
    m_music->suspend();
    m_music->resume();
    EXPECT_EQ(playing(), "");
    EXPECT_FALSE(m_music->playing());
}

TEST_F(MusicService, TheSameSongAgainPlaysWithItsNewLoopAndVolume) {
    add("a", false, 1.0f);
    m_music->play();
    // Clearing the playlist while "a" plays keeps its player, which the re-added "a" then reuses
    // with its new loop and volume.
    m_music->clearPlaylist(); // rewinds a player for "a", which stays
    ASSERT_NE(player(), nullptr);
    FakePlayer* kept = player();
    add("a", true, 0.25f);
    m_music->play();
    EXPECT_EQ(player(), kept);
    EXPECT_EQ(playing(), "a");
    EXPECT_TRUE(kept->loops);
    EXPECT_EQ(kept->volume, 0.25f);
}

TEST_F(MusicService, AClearedPlaylistPlaysItsNewFirstSong) {
    add("a");
    add("b");
    m_music->play();
    endSong();
    // After one end the index is 1; clearing returns it to 0, so the next play starts the new
    // first song.
    m_music->clearPlaylist();
    EXPECT_EQ(m_music->index(), 0);
    add("c");
    m_music->play();
    EXPECT_EQ(playing(), "c");
}

TEST_F(MusicService, AMissingOrUndecodableSongIsSilentAndStallsThePlaylist) {
    zvtest::CapturedSystemLog log;
    add("missing");
    add("bad");
    add("a");
    m_music->play();
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"MusicService: File not found at URI: music://missing.ogg"});
    EXPECT_EQ(player(), nullptr);
    m_audio->pump();
    // A song that never got a player never reports an end, so pumping does not advance; only next
    // moves on.
    EXPECT_EQ(m_music->index(), 0); // no end will come
    m_music->next();
    // The undecodable file yields no player and adds no log line, unlike the missing one.
    EXPECT_EQ(player(), nullptr); // does not decode, and says nothing
    EXPECT_EQ(log.lines.size(), 1u);
    m_music->next();
    EXPECT_EQ(playing(), "a");
}

TEST_F(MusicService, ALoopingSongNeedsNextToMoveOn) {
    add("a", true);
    add("b");
    m_music->play();
    EXPECT_TRUE(player()->loops);
    for (int end = 0; end < 2; ++end) {
        player()->time = 3.0;
        // A looping player rewinds to 0 on each end and reports nothing, so the playlist stays on
        // "a" until next is called.
        endSong();
        EXPECT_EQ(playing(), "a") << "the end of a looping song starts it again";
        EXPECT_EQ(player()->time, 0.0);
    }
    m_music->next();
    EXPECT_EQ(playing(), "b");
    EXPECT_FALSE(player()->loops);
}

TEST_F(MusicService, PauseKeepsThePlayerAndPlayContinues) {
    add("a");
    m_music->play();
    FakePlayer* first = player();
    // Pause keeps the same player, and play resumes with it instead of loading the song again.
    m_music->pause();
    EXPECT_FALSE(m_music->playing());
    EXPECT_EQ(player(), first);
    m_music->play();
    EXPECT_EQ(player(), first);
    EXPECT_EQ(playing(), "a");
}

} // namespace
