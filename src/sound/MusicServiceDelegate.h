#pragma once
// Holds the music service's one player: makes it for a song (found through
// the file layer), keeps it while the same song stays current, and notes
// when it reports its end. The end is delivered later (takeEnd, from the
// main loop), never from inside the player's own call, so that moving on
// may replace the player safely.

#include <memory>

#include "engine/URI.h"
#include "engine/audio/Song.h"
#include "sound/MusicPlayer.h"

namespace platform {

class MusicServiceDelegate {
public:
    explicit MusicServiceDelegate(MusicPlayerFactory factory) : m_factory(std::move(factory)) {}

    // The player for `song`: the current one when it was made for the same
    // URI (its loop flag and volume set to the song's), otherwise a new one
    // replacing it. Null when the file is missing ("MusicService: File not
    // found at URI: <uri>" in the system log) or does not decode.
    MusicPlayer* getPlayer(const engine::Song& song);
    // Stops and releases the player (it reports no end); the current song stays.
    void stop();
    // Pumps the player, if any.
    void pump();
    // True, once, when the current player has reported the end of its song.
    bool takeEnd();

    MusicPlayer* player() const { return m_player.get(); }
    const engine::URI& currentSong() const { return m_currentSong; }

private:
    MusicPlayerFactory m_factory;
    std::unique_ptr<MusicPlayer> m_player;
    engine::URI m_currentSong;
    bool m_ended = false;
};

} // namespace platform
