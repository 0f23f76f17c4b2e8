#pragma once
// One of the sound service's OpenAL sources, with a cache of its settings
// so that OpenAL is called only when a value changes (a NaN never counts as
// a change; a value OpenAL refuses is not cached). The generation numbers
// the play the source is doing: every started play takes the process-wide
// play counter and advances it, so a handle made for an earlier play no
// longer matches.

#include <AL/al.h>

#include <cstdint>

#include "engine/math/Vector3.h"

namespace platform {

class SoundBuffer;

class SoundSource {
public:
    // The process-wide count of started plays (starts at 0).
    static int64_t playCounter();

    // Generates the OpenAL source; ok() tells whether that worked.
    SoundSource();
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    bool ok() const { return m_ok; }
    ALuint source() const { return m_source; }

    void gain(float value);
    float gain() const { return m_gain; }
    void pitch(float value);
    float pitch() const { return m_pitch; }
    void looping(bool value);
    bool looping() const { return m_looping; }
    void position(const Vector3<float>& value);
    const Vector3<float>& position() const { return m_position; }
    void priority(float value) { m_priority = value; }
    float priority() const { return m_priority; }

    // Stops the source and attaches `buffer` (null detaches), always calling
    // OpenAL.
    void attach(SoundBuffer* buffer);
    SoundBuffer* buffer() const { return m_buffer; }

    // Playing, or held by pause() (it goes on at resume()).
    bool isPlaying() const;
    void stop();
    // Holds a playing source where it is; it still counts as playing.
    void pause();
    // Continues a source pause() held; nothing for any other.
    void resume();

    // Starts a play: sets looping, gain, position and pitch (each only when
    // changed) and the priority; then, only when `soundOn`, starts the
    // source and takes the next generation.
    void play(bool looping, float gain, const Vector3<float>& position, float pitch, float priority,
              bool soundOn);
    int64_t generation() const { return m_generation; }

private:
    ALuint m_source = 0;
    bool m_ok = false;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    bool m_looping = false;
    Vector3<float> m_position;
    SoundBuffer* m_buffer = nullptr; // not owned
    int64_t m_generation;
    float m_priority = 0.0f;
    bool m_held = false; // paused by pause(), until resume(), stop() or a new play
};

} // namespace platform
