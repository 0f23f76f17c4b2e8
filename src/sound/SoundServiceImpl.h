#pragma once
// Sound effects over OpenAL: 8 sources, the only ones ever used, and every
// sound decoded so far kept by URI (ordered by scheme, then path) until
// unloaded. A play may be refused by its copy limit (SoundOptions::
// occurences); when every source is busy it takes over the source of a
// non-looping sound whose priority is lowest and not above its own (ties
// broken with randomInt), and looping sounds are never taken over. Sounds
// start only while the front's sound switch is on.
//
// Suspending pauses what is heard: the device is paused
// (ALC_SOFT_pause_device) or, without that extension, the playing sources
// are paused and later resumed; resume restores exactly what was playing.
//
// Made over the current OpenAL context of `device`, which the backend
// opened; the service uses the front only to read its sound switch. Main
// thread only.

#include <AL/alc.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/URI.h"
#include "engine/audio/SoundService.h"
#include "engine/math/Vector3.h"

namespace engine {
class Audio;
}

namespace platform {

class SoundBuffer;
class SoundSource;

class SoundServiceImpl : public engine::SoundService {
public:
    static constexpr int kSourceCount = 8;

    SoundServiceImpl(engine::Audio& front, ALCdevice* device);
    // Stops and frees every source and buffer.
    ~SoundServiceImpl() override;

    // False when the sources could not be made (the backend then uses the
    // silent service).
    bool ok() const { return m_ok; }

    void precache(const std::string& scheme, const std::string& pattern) override;
    void precache(const engine::URI& uri) override;
    engine::SoundHandlePtr play(const engine::URI& uri,
                                const engine::SoundOptions& options) override;
    void setListenerPosition(const Vector3<float>& position) override;
    void suspend() override;
    void resume() override;
    int getOccurences(const engine::URI& uri) override;
    void unloadSound(const engine::URI& uri) override;
    void unloadSounds(const std::string& scheme, const std::string& pattern) override;

    // For tests and diagnostics.
    bool isLoaded(const engine::URI& uri) const { return m_buffers.count(uri) != 0; }
    size_t loadedCount() const { return m_buffers.size(); }
    bool suspended() const { return m_suspended; }
    const SoundSource& source(int index) const { return *m_sources[static_cast<size_t>(index)]; }

private:
    template <class Test>
    void unload(const Test& test);
    SoundBuffer* bufferFor(const engine::URI& uri);
    std::shared_ptr<SoundSource> findSource(float priority);
    engine::SoundHandlePtr invalidHandle();

    engine::Audio& m_front;
    ALCdevice* m_device; // not owned
    Vector3<float> m_listener;
    std::array<std::shared_ptr<SoundSource>, kSourceCount> m_sources;
    std::map<engine::URI, std::unique_ptr<SoundBuffer>> m_buffers;
    bool m_ok = false;
    bool m_suspended = false;
    // The device pause pair, when the device has it.
    ALCvoid(ALC_APIENTRY* m_pauseDevice)(ALCdevice*) = nullptr;
    ALCvoid(ALC_APIENTRY* m_resumeDevice)(ALCdevice*) = nullptr;
    // Without it: the sources paused by suspend.
    std::vector<SoundSource*> m_paused;
};

} // namespace platform
