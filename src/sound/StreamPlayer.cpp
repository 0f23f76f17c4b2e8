/*
 * Streams a song through its own OpenAL source. open builds the player over bytes in memory or a
 * file stream, and openFile sets up decoding and a fixed set of buffers. fill decodes chunks into
 * free buffers and queues them; each buffer moves between m_free and m_queued, and its Queued
 * entry records which song frames it holds so currentTime can turn the source's sample offset back
 * into a song position. pump, called regularly while playing, takes back played buffers, refills,
 * restarts a source that ran dry and, on a real end, stops and calls the end handler.
 */
#include "sound/StreamPlayer.h"

#include <cmath>

#include "sound/AlCheck.h"

namespace platform {

// The player is built before openFile because m_memory points at its own members; a failed open
// drops it, and its destructor releases whatever was already made.
std::unique_ptr<StreamPlayer> StreamPlayer::open(engine::Bytes bytes) {
    std::unique_ptr<StreamPlayer> player(new StreamPlayer(std::move(bytes), nullptr));
    if (!player->openFile()) return nullptr;
    return player;
}

std::unique_ptr<StreamPlayer> StreamPlayer::open(std::unique_ptr<engine::FileStream> stream) {
    if (!stream) return nullptr;
    std::unique_ptr<StreamPlayer> player(new StreamPlayer(engine::Bytes(), std::move(stream)));
    if (!player->openFile()) return nullptr;
    return player;
}

StreamPlayer::StreamPlayer(engine::Bytes bytes, std::unique_ptr<engine::FileStream> stream)
    : m_bytes(std::move(bytes)), m_stream(std::move(stream)) {
    // m_memory holds raw pointers to these members; the player cannot be copied, so they stay
    // valid for its whole life.
    m_memory.bytes = &m_bytes;
    m_memory.stream = m_stream.get();
}

bool StreamPlayer::openFile() {
    m_file = openSndfileMemory(m_memory, m_info);
    // Only mono and stereo are accepted because fill picks MONO16 or STEREO16 from the channel
    // count.
    if (!m_file || m_info.channels < 1 || m_info.channels > 2 || !playableRate(m_info.samplerate))
        return false;
    m_reader.attach(m_file, m_info, m_memory, false);
    alGenSources(1, &m_source);
    if (!alCheck("alGenSources")) {
        // Zero means no source, so the destructor skips alDeleteSources.
        m_source = 0;
        return false;
    }
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alCheck("alSourcei(AL_SOURCE_RELATIVE)");
    alGenBuffers(kBufferCount, m_buffers.data());
    // m_bufferCount stays 0 on failure, so the destructor never deletes buffers that were not
    // made.
    if (!alCheck("alGenBuffers")) return false;
    m_bufferCount = kBufferCount;
    m_free.assign(m_buffers.begin(), m_buffers.end());
    // At 44100 Hz this gives ceil(0.25 * 44100) = 11025 frames; in stereo that is 22050 int16
    // samples, or 44100 bytes per buffer.
    const size_t chunkFrames = static_cast<size_t>(std::ceil(kBufferSeconds * m_info.samplerate));
    m_chunk.resize(chunkFrames * static_cast<size_t>(m_info.channels));
    return true;
}

StreamPlayer::~StreamPlayer() {
    if (m_source) {
        // Buffers are stopped and detached from the source here, before the source and then the
        // buffers are deleted.
        clearQueue();
        alDeleteSources(1, &m_source);
        alCheck("alDeleteSources");
    }
    if (m_bufferCount) {
        alDeleteBuffers(m_bufferCount, m_buffers.data());
        alCheck("alDeleteBuffers");
    }
    if (m_file) sf_close(m_file);
}

void StreamPlayer::fill() {
    // The chunk size was set in openFile as frames times channels, so this division gives back the
    // frame count.
    const sf_count_t chunkFrames = static_cast<sf_count_t>(m_chunk.size()) / m_info.channels;
    bool rewound = false;
    // Decodes until every free buffer is queued or the song has ended.
    while (!m_free.empty() && !m_endOfFile) {
        const sf_count_t got = m_reader.read(m_chunk.data(), chunkFrames);
        if (got <= 0) {
            // A looping song starts over, unless it gave nothing since the
            // last start (an empty song would spin).
            if (m_loops && !rewound && m_readFrame > 0 && !m_memory.overBudget) {
                seekFrame(0);
                rewound = true;
                continue;
            }
            m_endOfFile = true;
            break;
        }
        // Cleared after each successful read, so the next end of a looping song may rewind again.
        rewound = false;
        // The buffer leaves m_free only after it is queued, so a failed upload or queue leaves it
        // free.
        const ALuint buffer = m_free.back();
        // The byte size is frames times channels times 2 bytes per 16-bit sample: 11025 stereo
        // frames give 44100 bytes.
        alBufferData(buffer, m_info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     m_chunk.data(), static_cast<ALsizei>(got * m_info.channels * 2),
                     m_info.samplerate);
        if (!alCheck("alBufferData")) {
            // Decoding ends here, so pump plays out what is queued and then handles it as the end
            // of the song.
            m_endOfFile = true;
            break;
        }
        alSourceQueueBuffers(m_source, 1, &buffer);
        if (!alCheck("alSourceQueueBuffers")) {
            m_endOfFile = true;
            break;
        }
        m_free.pop_back();
        // start is the read position before it advances; after a rewind it starts again at 0,
        // which lets currentTime follow the wrap.
        m_queued.push_back(Queued{buffer, m_readFrame, got});
        m_readFrame += got;
    }
}

void StreamPlayer::clearQueue() {
    alSourceStop(m_source);
    alCheck("alSourceStop");
    // A stopped source gives back its whole queue.
    alSourcei(m_source, AL_BUFFER, 0);
    alCheck("alSourcei(AL_BUFFER)");
    // Every queued buffer becomes free again; the playing and paused flags are left as they are.
    for (const Queued& queued : m_queued)
        m_free.push_back(queued.buffer);
    m_queued.clear();
}

void StreamPlayer::seekFrame(sf_count_t frame) {
    allowSeek(m_memory, frame);
    const sf_count_t at = sf_seek(m_file, frame, SEEK_SET);
    // A failed seek falls back to the start of the file, with the read position at 0.
    m_readFrame = at < 0 ? 0 : at;
    if (at < 0) sf_seek(m_file, 0, SEEK_SET);
    // Clearing end-of-file lets the next fill decode again from the new position.
    m_endOfFile = false;
}

void StreamPlayer::play() {
    // Does nothing while already playing; from a pause it refills and resumes the paused source.
    if (m_playing && !m_paused) return;
    m_playing = true;
    m_paused = false;
    fill();
    // A song that decodes to nothing leaves the source unstarted; the next pump finds the queue
    // empty and treats it as the end.
    if (!m_queued.empty()) {
        alSourcePlay(m_source);
        alCheck("alSourcePlay");
    }
}

void StreamPlayer::pause() {
    // While paused, pump neither refills nor restarts the source.
    if (!m_playing || m_paused) return;
    m_paused = true;
    alSourcePause(m_source);
    alCheck("alSourcePause");
}

void StreamPlayer::stop() {
    clearQueue();
    // Rewinds so the next play starts from the beginning; unlike an end reached in pump, no end
    // handler is called.
    seekFrame(0);
    m_playing = false;
    m_paused = false;
}

void StreamPlayer::setVolume(float volume) {
    // NaN is ignored; any other value goes to OpenAL as given.
    if (std::isnan(volume)) return;
    alSourcef(m_source, AL_GAIN, volume);
    alCheck("alSourcef(AL_GAIN)");
}

double StreamPlayer::currentTime() const {
    // With nothing queued, for example after a seek while stopped, the position is the next frame
    // to decode.
    if (m_queued.empty()) return static_cast<double>(m_readFrame) / m_info.samplerate;
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    alCheck("alGetSourcei(AL_SAMPLE_OFFSET)");
    // The offset counts from the head of the queue, across buffers that
    // may wrap around to the start of a looping song.
    sf_count_t left = offset > 0 ? offset : 0;
    // Example: buffers at frames 44100 (11025 frames) and 0 after a wrap, with offset 12000: the
    // first buffer is passed, and 975 into the next gives frame 975.
    for (const Queued& queued : m_queued) {
        if (left < queued.frames)
            return static_cast<double>(queued.start + left) / m_info.samplerate;
        left -= queued.frames;
    }
    // An offset past every queued buffer falls back to the read position.
    return static_cast<double>(m_readFrame) / m_info.samplerate;
}

void StreamPlayer::setCurrentTime(double seconds) {
    double frame = seconds * m_info.samplerate;
    // Negative values and NaN both become 0, because NaN > 0.0 is false.
    if (!(frame > 0.0)) frame = 0.0;
    // Clamped to the song's length; a seek there makes the next read find the end.
    if (frame > static_cast<double>(m_info.frames)) frame = static_cast<double>(m_info.frames);
    clearQueue();
    seekFrame(static_cast<sf_count_t>(frame));
    // A stopped player only records the position; the next play fills from there.
    if (!m_playing) return;
    fill();
    if (!m_paused && !m_queued.empty()) {
        alSourcePlay(m_source);
        alCheck("alSourcePlay");
    }
}

void StreamPlayer::pump() {
    if (!m_playing || m_paused) return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    alCheck("alGetSourcei(AL_BUFFERS_PROCESSED)");
    // Buffers are queued one at a time in order, so the front of m_queued is the buffer OpenAL
    // gives back first.
    for (; processed > 0 && !m_queued.empty(); --processed) {
        ALuint buffer = m_queued.front().buffer;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (!alCheck("alSourceUnqueueBuffers")) break;
        m_free.push_back(buffer);
        m_queued.pop_front();
    }
    fill();
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alCheck("alGetSourcei(AL_SOURCE_STATE)");
    if (state == AL_PLAYING) return;
    if (!m_queued.empty()) {
        // Ran dry (a late frame) or not yet started: not an end.
        alSourcePlay(m_source);
        alCheck("alSourcePlay");
        return;
    }
    // Everything decoded has been heard. A song cut short by its read
    // budget stops there without reporting an end: the playlist would open
    // it again at once, and read as much again, frame after frame.
    stop();
    if (m_onEnd && !m_memory.overBudget) {
        // The handler is copied first, so it stays alive even if it replaces m_onEnd while it
        // runs.
        EndHandler handler = m_onEnd;
        handler();
    }
}

double StreamPlayer::duration() const {
    // The length in seconds is total frames divided by the sample rate, from what libsndfile
    // reported at open.
    return static_cast<double>(m_info.frames) / m_info.samplerate;
}

} // namespace platform
