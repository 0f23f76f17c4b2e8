/*
 * Owns the sources and the decoded buffers, and routes every play through them. play checks the
 * copy limit, then findSource picks an idle source or takes over a low-priority one. The source
 * gets the buffer bufferFor loads on first use, and the caller gets a handle on that play.
 * Unloading detaches sources from a buffer before erasing it, and suspend and resume pause and
 * continue the held sources together.
 */
#include "sound/SoundServiceImpl.h"

#include <AL/al.h>

#include <cfloat>

#include "engine/DebugLog.h"
#include "engine/Random.h"
#include "engine/Regex.h"
#include "engine/audio/Audio.h"
#include "sound/AlCheck.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundHandleImpl.h"
#include "sound/SoundSource.h"
#include "resources/Files.h"

namespace platform {

SoundServiceImpl::SoundServiceImpl(engine::Audio& front) : m_front(front) {
    // ok() is true only when all sources were generated.
    m_ok = true;
    for (auto& source : m_sources) {
        source = std::make_shared<SoundSource>();
        m_ok = m_ok && source->ok();
    }
}

SoundServiceImpl::~SoundServiceImpl() {
    if (m_suspended) resume();
    // Sources first: a buffer is deleted only once nothing holds it.
    for (auto& source : m_sources)
        source.reset();
    m_buffers.clear();
}

SoundBuffer* SoundServiceImpl::bufferFor(const engine::URI& uri) {
    auto found = m_buffers.find(uri);
    if (found != m_buffers.end()) return found->second.get();
    // Kept even when it failed: it is not retried until unloaded.
    return m_buffers.emplace(uri, std::make_unique<SoundBuffer>(uri)).first->second.get();
}

void SoundServiceImpl::precache(const std::string& scheme, const std::string& pattern) {
    std::vector<engine::FilePtr> files;
    engine::Files::get().getFiles(files, scheme, pattern);
    for (const engine::FilePtr& file : files)
        if (file) bufferFor(file->getURI());
}

void SoundServiceImpl::precache(const engine::URI& uri) {
    bufferFor(uri);
}

engine::SoundHandlePtr SoundServiceImpl::invalidHandle() {
    // The handle takes one below the current generation of source 0. Later plays take ever higher
    // counter values, so it cannot match a future play.
    auto handle = std::make_shared<SoundHandleImpl>(m_sources[0], m_sources[0]->generation());
    handle->invalidate();
    return handle;
}

engine::SoundHandlePtr SoundServiceImpl::play(const engine::URI& uri,
                                              const engine::SoundOptions& options) {
    // A limit above 7 is not checked. For example, with a limit of 1 and one copy already playing,
    // the count 1 reaches 1 and the play is refused.
    if (options.occurences <= 7) {
        const int count = getOccurences(uri);
        if (count >= options.occurences) {
            dbg::print("Audio: %s is already playing %d time(s)", uri.getURI().c_str(), count);
            return invalidHandle();
        }
    }
    std::shared_ptr<SoundSource> source = findSource(options.priority);
    if (!source) {
        dbg::print("Audio: No sound source available. There must alread be %d looping sounds "
                   "playing.",
                   kSourceCount);
        for (int i = 0; i < kSourceCount; ++i) {
            const SoundBuffer* buffer = m_sources[i]->buffer();
            dbg::print("Audio: %d) %s", i, buffer ? buffer->uri().getURI().c_str() : "NULL");
        }
        return invalidHandle();
    }
    // attach stops a source that findSource took over before giving it the new buffer.
    source->attach(bufferFor(uri));
    source->play(options.loops, 1.0f, Vector3<float>(), 1.0f, options.priority, m_front.sound_on());
    // While suspended a new effect waits, held, for the resume.
    if (m_suspended && source->isPlaying()) source->pause();
    // The handle takes the generation the source holds after play; play takes a new one only when
    // the sound switch is on.
    return std::make_shared<SoundHandleImpl>(source, source->generation());
}

std::shared_ptr<SoundSource> SoundServiceImpl::findSource(float priority) {
    for (const auto& source : m_sources)
        if (!source->isPlaying()) return source;
    dbg::print("There are already %d sounds playing, stopping one based on priority %f",
               kSourceCount, static_cast<double>(priority));
    float best = FLT_MAX;
    std::array<int, kSourceCount> candidates{};
    int count = 0;
    for (int i = 0; i < kSourceCount; ++i) {
        const SoundSource& source = *m_sources[static_cast<size_t>(i)];
        const float p = source.priority();
        // Written so that a NaN on either side never makes a candidate.
        if (!(p <= priority) || !(p <= best) || source.looping()) continue;
        if (p < best) {
            // A strictly lower priority starts the list over.
            count = 0;
            best = p;
        }
        candidates[static_cast<size_t>(count++)] = i;
    }
    if (count == 0) return nullptr;
    const int chosen = candidates[static_cast<size_t>(randomInt(0, count - 1))];
    m_sources[static_cast<size_t>(chosen)]->stop();
    return m_sources[static_cast<size_t>(chosen)];
}

void SoundServiceImpl::setListenerPosition(const Vector3<float>& p) {
    if (p.x == m_listener.x && p.y == m_listener.y && p.z == m_listener.z) return;
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    // The cached position is updated only when OpenAL accepted it, so a refused position is sent
    // again next time.
    if (alCheck("alListener3f(AL_POSITION)")) m_listener = p;
}

void SoundServiceImpl::suspend() {
    // A second suspend is ignored, so the held set is not changed twice.
    if (m_suspended) return;
    m_suspended = true;
    for (const auto& source : m_sources)
        if (source->isPlaying()) source->pause();
}

void SoundServiceImpl::resume() {
    if (!m_suspended) return;
    m_suspended = false;
    for (const auto& source : m_sources)
        source->resume();
}

int SoundServiceImpl::getOccurences(const engine::URI& uri) {
    int count = 0;
    for (const auto& source : m_sources)
        if (source->buffer() && source->buffer()->uri() == uri && source->isPlaying()) ++count;
    return count;
}

template <class Test>
void SoundServiceImpl::unload(const Test& test) {
    for (const auto& source : m_sources) {
        if (!source->buffer() || !test(source->buffer()->uri())) continue;
        // Sources are detached first: a buffer must not be attached to a source when its
        // SoundBuffer deletes it. Detaching also stops the sound.
        source->attach(nullptr);
    }
    for (auto it = m_buffers.begin(); it != m_buffers.end();) {
        if (!test(it->first)) {
            ++it;
            continue;
        }
        dbg::print("unloaded audio: %s", it->first.getURI().c_str());
        // Erasing destroys the SoundBuffer, which deletes its OpenAL buffer; erase returns the
        // next entry.
        it = m_buffers.erase(it);
    }
}

void SoundServiceImpl::unloadSound(const engine::URI& uri) {
    unload([&](const engine::URI& candidate) { return candidate == uri; });
}

void SoundServiceImpl::unloadSounds(const std::string& scheme, const std::string& pattern) {
    const char* error = nullptr;
    std::unique_ptr<Regex, RegexDeleter> re(regexCompile(pattern.c_str(), &error));
    // An invalid pattern unloads nothing.
    if (!re) {
        dbg::print("Audio: cannot unload sounds of %s: bad pattern \"%s\": %s", scheme.c_str(),
                   pattern.c_str(), error ? error : "unknown error");
        return;
    }
    unload([&](const engine::URI& uri) {
        // The scheme must match exactly; only the path is tested against the pattern.
        return uri.m_scheme == scheme && regexMatch(re.get(), uri.m_path.c_str());
    });
}

} // namespace platform
