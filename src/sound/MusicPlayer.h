#pragma once
// A player for one song, as the music service needs it: play, pause, stop,
// loop, volume, position, and a report when the song has ended. The
// desktop's is StreamPlayer; tests use a fake.

#include <functional>
#include <memory>

#include "resources/File.h"
#include "resources/FileStream.h"

namespace platform {

class MusicPlayer {
public:
    using EndHandler = std::function<void()>;

    virtual ~MusicPlayer() = default;
    // Starts from the current position (continues after pause).
    virtual void play() = 0;
    virtual void pause() = 0;
    // Silences the player and goes back to the start; no end is reported.
    virtual void stop() = 0;
    // A looping player starts over at its end and never reports one.
    virtual void setLoops(bool loops) = 0;
    // 1 = full volume; values the device refuses are ignored.
    virtual void setVolume(float volume) = 0;
    // Position in seconds.
    virtual double currentTime() const = 0;
    // Moves to `seconds` (clamped to the song; NaN is the start).
    virtual void setCurrentTime(double seconds) = 0;
    // Called from inside pump when a song that was playing has reached its end.
    virtual void setEndHandler(EndHandler handler) = 0;
    // Once per main-loop turn: keeps the sound going, finds the end.
    virtual void pump() = 0;
};

// Makes a player over a song file's stream (read as it plays); null when it
// does not decode.
using MusicPlayerFactory =
    std::function<std::unique_ptr<MusicPlayer>(std::unique_ptr<engine::FileStream> stream)>;

} // namespace platform
