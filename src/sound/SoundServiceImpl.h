#pragma once
// Sound effects over OpenAL: 8 sources, the only ones ever used, and every
// sound decoded so far kept by URI (ordered by scheme, then path) until
// unloaded. A play may be refused by its copy limit (SoundOptions::
// occurences); when every source is busy it takes over the source of a
// non-looping sound whose priority is lowest and not above its own (ties
// broken with randomInt), and looping sounds are never taken over. Sounds
// start only while the front's sound switch is on.
//
// Suspending holds the effects that are playing, and only those (the music
// shares the device and goes on): they still count as playing, effects
// started meanwhile wait with them, and resume continues them all.
//
// Made over the current OpenAL context, which the backend opened; the
// service uses the front only to read its sound switch. Main thread only.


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

    explicit SoundServiceImpl(engine::Audio& front);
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
    Vector3<float> m_listener;
    std::array<std::shared_ptr<SoundSource>, kSourceCount> m_sources;
    std::map<engine::URI, std::unique_ptr<SoundBuffer>> m_buffers;
    bool m_ok = false;
    bool m_suspended = false;
};

} // namespace platform
