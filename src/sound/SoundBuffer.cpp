/*
 * Loads one sound when it is constructed: the file is looked up through the file layer, decoded
 * from its stream and uploaded to an OpenAL buffer. Every path, found or not, decoded or not, ends
 * with m_loaded set, and every failure leaves m_buffer at 0 with size, format and rate at 0. The
 * decoded PCM lives only in a local of load(), so it is freed when load returns.
 */
#include "sound/SoundBuffer.h"

#include <memory>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "sound/AlCheck.h"
#include "sound/SoundDecoder.h"
#include "system/SystemLog.h"

namespace platform {

SoundBuffer::SoundBuffer(engine::URI uri) : m_uri(std::move(uri)) {
    load();
}

SoundBuffer::~SoundBuffer() {
    // A buffer name of 0 means nothing was generated, or it was already deleted after a failed
    // upload, so there is nothing to delete.
    if (m_buffer == 0) return;
    alDeleteBuffers(1, &m_buffer);
    alCheck("alDeleteBuffers");
}

void SoundBuffer::load() {
    const std::string text = m_uri.getURI();
    engine::Files& files = engine::Files::get();
    engine::FilePtr file = files.getFile(m_uri);
    if (!file) {
        systemLog("Audio: File not found for URI: %s", text.c_str());
        m_loaded = true;
        return;
    }
    DecodedSound sound;
    {
        // Read a piece at a time: the decoded-size cap holds before the file
        // is read, however large it is.
        const std::unique_ptr<engine::FileStream> stream = file->openStream();
        if (!stream || !decodeSound(*stream, sound)) {
            engine::Files::SchemeInfo scheme;
            // The scheme's path is only for the log line; an unknown scheme logs an empty path.
            const std::string path =
                files.getSchemeInfo(m_uri.m_scheme, scheme) ? scheme.path + m_uri.m_path : "";
            dbg::print("Audio: Could not load file: %s\nAt path: %s", text.c_str(), path.c_str());
            m_loaded = true;
            return;
        }
    }
    dbg::print("loaded audio: %s", text.c_str());
    // The decoder gives only 1 or 2 channels, so any other count cannot reach here.
    const ALenum format = sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The decoder's cap keeps the size far inside ALsizei.
    const int64_t size = static_cast<int64_t>(sound.samples.size() * sizeof(int16_t));
    alGenBuffers(1, &m_buffer);
    if (!alCheck("alGenBuffers")) {
        // Reset to 0 so that buffer() reports nothing loaded and the destructor skips deletion.
        m_buffer = 0;
    } else {
        alBufferData(m_buffer, format, sound.samples.data(), static_cast<ALsizei>(size),
                     sound.rate);
        if (alCheck("alBufferData")) {
            m_size = size;
            m_format = format;
            m_rate = sound.rate;
        } else {
            // A failed upload deletes the name at once, so a 0 buffer keeps meaning nothing
            // loaded.
            alDeleteBuffers(1, &m_buffer);
            alCheck("alDeleteBuffers");
            m_buffer = 0;
        }
    }
    m_loaded = true;
}

} // namespace platform
