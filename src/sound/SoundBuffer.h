#pragma once
// One sound effect, decoded once and uploaded to an OpenAL buffer. A sound
// whose file is missing or does not decode is kept too, empty (buffer name
// 0), so that it is not retried until unloaded. The PCM copy is freed once
// OpenAL has its own.

#include <AL/al.h>

#include <cstdint>

#include "engine/URI.h"

namespace platform {

class SoundBuffer {
public:
    // Loads the sound through the file layer:
    //   no file: "Audio: File not found for URI: <uri>" (system log);
    //   decoding failed: "Audio: Could not load file: <uri>\nAt path: <path>" (debug log);
    //   decoded: "loaded audio: <uri>" (debug log), then the upload.
    explicit SoundBuffer(engine::URI uri);
    // Deletes the OpenAL buffer (it must no longer be attached to a source).
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const engine::URI& uri() const { return m_uri; }
    // 0 when nothing was loaded.
    ALuint buffer() const { return m_buffer; }
    // Size in bytes of the PCM uploaded, its format (AL_FORMAT_MONO16 or
    // AL_FORMAT_STEREO16) and rate; 0 when nothing was loaded.
    int64_t size() const { return m_size; }
    ALenum format() const { return m_format; }
    int rate() const { return m_rate; }
    // Loading has finished (whether or not it gave a sound).
    bool loaded() const { return m_loaded; }

private:
    void load();

    ALuint m_buffer = 0;
    int64_t m_size = 0;
    ALenum m_format = 0;
    int m_rate = 0;
    engine::URI m_uri;
    bool m_loaded = false;
};

} // namespace platform
