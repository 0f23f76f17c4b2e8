/*
 * Opens the default OpenAL device and a current context once, checks the error state, and closes
 * both on any failure; services are made only while a context exists. The music service it makes
 * plays each song through a StreamPlayer, and the backend keeps a non-owning pointer to that
 * service so that pump can drive it.
 */
#include "sound/OpenAlBackend.h"

#include <AL/al.h>

#include "sound/LibraryChatter.h"
#include "sound/MusicServiceImpl.h"
#include "sound/SoundServiceImpl.h"
#include "sound/StreamPlayer.h"
#include "system/SystemLog.h"

namespace platform {

OpenAlBackend::~OpenAlBackend() {
    close();
}

bool OpenAlBackend::open() {
    // An existing context means an earlier open succeeded, so the device is not opened again.
    if (m_context) return true;
    // Silencing has to come before the first ALC call, which is alcOpenDevice here.
    quietSoundLibraries();
    m_device = alcOpenDevice(nullptr);
    if (m_device) {
        m_context = alcCreateContext(m_device, nullptr);
        if (m_context && alcMakeContextCurrent(m_context) != ALC_TRUE) {
            alcDestroyContext(m_context);
            m_context = nullptr;
        }
    }
    const ALenum error = alGetError();
    if (m_device && m_context && error == AL_NO_ERROR) return true;
    // Without a current context alGetError reports AL_INVALID_OPERATION.
    systemLog("Error initializing audio session! %d\n", static_cast<int>(error));
    close();
    return false;
}

void OpenAlBackend::close() {
    // Only the pointer is dropped, because the music service belongs to the front and not to the
    // backend.
    m_music = nullptr;
    if (m_context) {
        if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device) {
        alcCloseDevice(m_device);
        m_device = nullptr;
    }
}

std::unique_ptr<engine::SoundService> OpenAlBackend::makeSoundService(engine::Audio& front) {
    if (!m_context) return nullptr;
    auto service = std::make_unique<SoundServiceImpl>(front);
    if (!service->ok()) return nullptr;
    return service;
}

std::unique_ptr<engine::MusicService> OpenAlBackend::makeMusicService(engine::Audio& front) {
    if (!m_context) return nullptr;
    auto music = std::make_unique<MusicServiceImpl>(
        front, [](std::unique_ptr<engine::FileStream> stream) -> std::unique_ptr<MusicPlayer> {
            return StreamPlayer::open(std::move(stream));
        });
    m_music = music.get();
    return music;
}

void OpenAlBackend::pump() {
    if (m_music) m_music->pump();
}

} // namespace platform
