/*
 * Wraps one OpenAL source and caches its gain, pitch, looping and position, calling OpenAL only
 * for a real change and caching only values OpenAL accepted. play() stamps the source with the
 * process-wide counter, which handles compare against. pause() and resume() share m_held, which
 * also makes a paused source count as playing.
 */
#include "sound/SoundSource.h"

#include <cmath>

#include "sound/AlCheck.h"
#include "sound/SoundBuffer.h"

namespace platform {

namespace {

// Shared by every source, so no two started plays get the same generation.
int64_t g_playCounter = 0;

// A float setting changes only for a different value where neither is NaN.
bool changes(float cached, float value) {
    // For example, 1 to 1 is no change, and neither is 1 to NaN.
    return cached != value && !std::isnan(cached) && !std::isnan(value);
}

} // namespace

int64_t SoundSource::playCounter() {
    return g_playCounter;
}

// Starts one below the counter, a value no later play takes.
SoundSource::SoundSource() : m_generation(g_playCounter - 1) {
    alGenSources(1, &m_source);
    m_ok = alCheck("alGenSources");
    if (!m_ok) m_source = 0;
}

SoundSource::~SoundSource() {
    if (!m_ok) return;
    alSourceStop(m_source);
    alCheck("alSourceStop");
    // The buffer is detached before the source is deleted, and the source is stopped first so the
    // detach can succeed.
    alSourcei(m_source, AL_BUFFER, 0);
    alCheck("alSourcei(AL_BUFFER)");
    alDeleteSources(1, &m_source);
    alCheck("alDeleteSources");
}

void SoundSource::gain(float value) {
    if (!changes(m_gain, value)) return;
    alSourcef(m_source, AL_GAIN, value);
    if (alCheck("alSourcef(AL_GAIN)")) m_gain = value;
}

void SoundSource::pitch(float value) {
    if (!changes(m_pitch, value)) return;
    alSourcef(m_source, AL_PITCH, value);
    if (alCheck("alSourcef(AL_PITCH)")) m_pitch = value;
}

void SoundSource::looping(bool value) {
    if (m_looping == value) return;
    alSourcei(m_source, AL_LOOPING, value ? AL_TRUE : AL_FALSE);
    if (alCheck("alSourcei(AL_LOOPING)")) m_looping = value;
}

void SoundSource::position(const Vector3<float>& value) {
    if (!changes(m_position.x, value.x) && !changes(m_position.y, value.y) &&
        !changes(m_position.z, value.z))
        return;
    alSource3f(m_source, AL_POSITION, value.x, value.y, value.z);
    if (alCheck("alSource3f(AL_POSITION)")) m_position = value;
}

void SoundSource::attach(SoundBuffer* buffer) {
    // A playing or paused source cannot change its buffer.
    alSourceStop(m_source);
    alCheck("alSourceStop");
    alSourcei(m_source, AL_BUFFER, buffer ? static_cast<ALint>(buffer->buffer()) : 0);
    alCheck("alSourcei(AL_BUFFER)");
    m_buffer = buffer;
}

bool SoundSource::isPlaying() const {
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alCheck("alGetSourcei(AL_SOURCE_STATE)");
    // A paused state counts only when pause() held it; a stopped source, or one paused some other
    // way, is not playing.
    return state == AL_PLAYING || (m_held && state == AL_PAUSED);
}

void SoundSource::stop() {
    m_held = false;
    alSourceStop(m_source);
    alCheck("alSourceStop");
}

void SoundSource::pause() {
    alSourcePause(m_source);
    // The source is held only if OpenAL accepted the pause.
    m_held = alCheck("alSourcePause");
}

void SoundSource::resume() {
    if (!m_held) return;
    m_held = false;
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // m_held is cleared first, so a source that stopped meanwhile is only released, not restarted.
    if (!alCheck("alGetSourcei(AL_SOURCE_STATE)") || state != AL_PAUSED) return;
    alSourcePlay(m_source);
    alCheck("alSourcePlay");
}

void SoundSource::play(bool looping, float gain, const Vector3<float>& position, float pitch,
                       float priority, bool soundOn) {
    this->looping(looping);
    this->gain(gain);
    this->position(position);
    this->pitch(pitch);
    m_priority = priority;
    m_held = false;
    if (!soundOn) return;
    alSourcePlay(m_source);
    alCheck("alSourcePlay");
    // The generation advances only when the source really starts; with the switch off the source
    // keeps its previous generation.
    m_generation = g_playCounter++;
}

} // namespace platform
