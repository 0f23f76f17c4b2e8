#pragma once
// Music over a player per song (MusicPlayer): the playlist plays one song
// after the other, optionally starting over after the last, only while the
// front's music switch is on. The index of the current song may pass the
// end of the playlist (without looping), after which play plays nothing
// until the playlist is cleared. A missing song file is silent and stalls
// the playlist (no end will come); next moves on.
//
// pump, once per main-loop turn, pumps the player and then, after the
// player's call has returned, moves on to the next song when it ended.
// Suspend pauses; resume continues the song where it was. The service uses
// the front only to read its music switch. Main thread only.

#include <vector>

#include "engine/audio/MusicService.h"
#include "engine/audio/Song.h"
#include "sound/MusicServiceDelegate.h"

namespace engine {
class Audio;
}

namespace platform {

class MusicServiceImpl : public engine::MusicService {
public:
    MusicServiceImpl(engine::Audio& front, MusicPlayerFactory factory);

    void addToPlaylist(const engine::Song& song) override;
    void clearPlaylist() override;
    void next() override;
    void play() override;
    void pause() override;
    void stop() override;
    void playlist_loops(bool value) override { m_playlistLoops = value; }
    bool playlist_loops() const override { return m_playlistLoops; }
    void suspend() override;
    void resume() override;

    void pump();

    // For tests and diagnostics.
    int index() const { return m_index; }
    bool playing() const { return m_playing; }
    bool suspended() const { return m_suspended; }
    const MusicServiceDelegate& delegate() const { return m_delegate; }

private:
    // The current song, or null when the index is outside the playlist.
    const engine::Song* current() const;

    engine::Audio& m_front;
    int m_index = 0;
    bool m_playing = false;
    bool m_wasPlaying = false;
    bool m_playlistLoops = false;
    std::vector<engine::Song> m_playlist;
    bool m_suspended = false;
    MusicServiceDelegate m_delegate;
};

} // namespace platform
