#pragma once
// The silent services, used when no sound device can be opened: every
// operation does nothing and answers neutral values, so scripts run
// unchanged without sound.

#include <string>

#include "engine/audio/MusicService.h"
#include "engine/audio/SoundHandle.h"
#include "engine/audio/SoundService.h"

namespace engine {
namespace nullaudio {

// Keeps only its priority; never valid, never playing.
class SoundHandleImpl : public SoundHandle {
public:
    void invalidate() override {}
    bool isValid() const override { return false; }
    void stop() override {}
    void volume(float) override {}
    float volume() const override { return 1.0f; }
    void pitch(float) override {}
    float pitch() const override { return 1.0f; }
    void loops(bool) override {}
    bool loops() const override { return false; }
    void position(const Vector3<float>&) override {}
    Vector3<float> position() const override { return Vector3<float>(); }
    bool playing() const override { return false; }
    float priority() const override { return m_priority; }
    void priority(float value) override { m_priority = value; }

private:
    float m_priority = 0.0f;
};

// play answers a new silent handle; getOccurences 0.
class SoundServiceImpl : public SoundService {
public:
    void precache(const std::string&, const std::string&) override {}
    void precache(const URI&) override {}
    SoundHandlePtr play(const URI& uri, const SoundOptions& options) override;
    void setListenerPosition(const Vector3<float>&) override {}
    void suspend() override {}
    void resume() override {}
    int getOccurences(const URI&) override { return 0; }
    void unloadSound(const URI&) override {}
    void unloadSounds(const std::string&, const std::string&) override {}
};

// playlist_loops answers false.
class MusicServiceImpl : public MusicService {
public:
    void addToPlaylist(const Song&) override {}
    void clearPlaylist() override {}
    void next() override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    void playlist_loops(bool) override {}
    bool playlist_loops() const override { return false; }
    void suspend() override {}
    void resume() override {}
};

} // namespace nullaudio
} // namespace engine
