#pragma once
// The sound device and the services that play on it, supplied from below
// (the desktop's is over OpenAL). The audio front opens the device once and,
// when that works, asks for both services; destroying the backend closes
// the device, after the front has destroyed the services.

#include <memory>

#include "engine/audio/MusicService.h"
#include "engine/audio/SoundService.h"

namespace engine {

class Audio;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Opens the device. False when there is none (the backend has said why);
    // the front then uses the silent services.
    virtual bool open() = 0;
    // The services over the open device. They may keep `front` (to read
    // its switches) but must not call Audio::get while being made. A null
    // result stands for the silent service.
    virtual std::unique_ptr<SoundService> makeSoundService(Audio& front) = 0;
    virtual std::unique_ptr<MusicService> makeMusicService(Audio& front) = 0;
    // Called once per main-loop turn: moves streamed music on and delivers
    // the ends of songs.
    virtual void pump() {}
};

} // namespace engine
