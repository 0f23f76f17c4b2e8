#pragma once
// Music: a playlist of songs played one after the other, one at a time,
// optionally starting over after the last. Main thread only.

#include "engine/audio/Song.h"

namespace engine {

class MusicService {
public:
    virtual ~MusicService() = default;

    virtual void addToPlaylist(const Song& song) = 0;
    // Stops the music and empties the playlist.
    virtual void clearPlaylist() = 0;
    // Stops the current song and plays the next one.
    virtual void next() = 0;
    // Plays the current song (heard only while music is switched on).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // After the last song, next goes back to the first.
    virtual void playlist_loops(bool value) = 0;
    virtual bool playlist_loops() const = 0;
    // Pauses what plays and, on resume, continues it where it was; both are
    // harmless when repeated.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

} // namespace engine
