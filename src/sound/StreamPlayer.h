#pragma once
// The desktop's music player: decodes a song with libsndfile a quarter
// second at a time into a few OpenAL buffers queued on a source of its own,
// refilled by pump() from the main loop (no thread of its own). The song is
// read from its file as it plays (or from bytes in memory); neither the file
// nor the decoded sound is ever held whole. Bounds: mono or stereo at
// kMinSampleRate to kMaxSampleRate Hz, so each buffer holds at most a
// quarter second of that (375 KiB). Float files are converted at full scale
// and clipped above it (a scan for their peak would read the whole song
// each time a player opens). Reads are bounded by what they decode to
// (SndfileMemory.h): a song that reads past that stops there, without
// starting over when it loops and without reporting an end (as a song that
// cannot be decoded, it leaves the playlist where it is). A source that ran dry because a frame
// came late is restarted; that is not an end. The source is relative to the listener, so music does
// not move with it.

#include <AL/al.h>
#include <sndfile.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "sound/MusicPlayer.h"
#include "sound/SndfileMemory.h"

namespace platform {

class StreamPlayer : public MusicPlayer {
public:
    static constexpr int kBufferCount = 4;
    static constexpr double kBufferSeconds = 0.25;

    // Null when the bytes are no sound libsndfile reads, have more than two
    // channels or a rate outside the bounds, or no OpenAL source or buffer
    // can be made.
    static std::unique_ptr<StreamPlayer> open(engine::Bytes bytes);
    static std::unique_ptr<StreamPlayer> open(std::unique_ptr<engine::FileStream> stream);
    ~StreamPlayer() override;
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    void play() override;
    void pause() override;
    void stop() override;
    void setLoops(bool loops) override { m_loops = loops; }
    void setVolume(float volume) override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    void setEndHandler(EndHandler handler) override { m_onEnd = std::move(handler); }
    void pump() override;

    // For tests.
    double duration() const;
    bool isPlaying() const { return m_playing && !m_paused; }
    ALuint source() const { return m_source; }

private:
    struct Queued {
        ALuint buffer;
        sf_count_t start;  // first frame it holds
        sf_count_t frames; // frames it holds
    };

    StreamPlayer(engine::Bytes bytes, std::unique_ptr<engine::FileStream> stream);
    bool openFile();
    // Decodes into free buffers and queues them.
    void fill();
    // Stops the source and takes every buffer back.
    void clearQueue();
    void seekFrame(sf_count_t frame);

    engine::Bytes m_bytes;
    std::unique_ptr<engine::FileStream> m_stream;
    SndfileMemory m_memory;
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
    ShortReader m_reader;
    ALuint m_source = 0;
    std::array<ALuint, kBufferCount> m_buffers{};
    int m_bufferCount = 0; // made
    std::vector<ALuint> m_free;
    std::deque<Queued> m_queued;
    std::vector<int16_t> m_chunk;
    sf_count_t m_readFrame = 0; // next frame to decode
    bool m_endOfFile = false;
    bool m_loops = false;
    bool m_playing = false; // started and not stopped or ended
    bool m_paused = false;
    EndHandler m_onEnd;
};

} // namespace platform
