#pragma once
// The desktop's sound device over openal-soft. open() is the probe: it
// opens the default device once, makes a context on it current and checks
// the error state; on failure it writes "Error initializing audio session!
// <OpenAL error>" to the system log and closes what it opened. The device
// and context it opened are the ones the services play on; the backend's
// destruction closes them.

#include <AL/alc.h>

#include "engine/audio/AudioBackend.h"

namespace platform {

class MusicServiceImpl;

class OpenAlBackend : public engine::AudioBackend {
public:
    OpenAlBackend() = default;
    ~OpenAlBackend() override;

    bool open() override;
    std::unique_ptr<engine::SoundService> makeSoundService(engine::Audio& front) override;
    std::unique_ptr<engine::MusicService> makeMusicService(engine::Audio& front) override;
    void pump() override;

    ALCdevice* device() const { return m_device; }

private:
    void close();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    MusicServiceImpl* m_music = nullptr; // owned by the front
};

} // namespace platform
