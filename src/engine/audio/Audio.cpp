/*
 * Builds the process-wide audio front lazily from what install stored. Each front reads the
 * persisted switches, then opens the backend or falls back to the silent services. It destroys its
 * services before the device.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/NullAudio.h"

namespace engine {

namespace {

struct Installed {
    AudioSettings* settings = nullptr;
    std::unique_ptr<AudioBackend> backend;
    bool built = false;
};

Installed& installed() {
    static Installed value;
    return value;
}

// The installed parts, marked as taken: later installs come too late.
Installed& takeInstalled() {
    installed().built = true;
    return installed();
}

} // namespace

Audio* Audio::get() {
    // Both arguments call takeInstalled, so built is set before construction and every later
    // install fails; the function-local static builds the front only once.
    static Audio front(takeInstalled().settings, std::move(takeInstalled().backend));
    return &front;
}

Audio* Audio::existing() {
    // Checks built rather than calling get, so existing never builds the front itself.
    return installed().built ? get() : nullptr;
}

bool Audio::install(AudioSettings* settings, std::unique_ptr<AudioBackend> backend) {
    Installed& slot = installed();
    if (slot.built) return false;
    slot.settings = settings;
    slot.backend = std::move(backend);
    return true;
}

Audio::Audio(AudioSettings* settings, std::unique_ptr<AudioBackend> backend)
    : m_settings(settings), m_backend(std::move(backend)) {
    m_soundOn = readSwitch(m_settings, kSoundOnKey);
    m_musicOn = readSwitch(m_settings, kMusicOnKey);
    if (m_backend && m_backend->open()) {
        m_sound = m_backend->makeSoundService(*this);
        m_music = m_backend->makeMusicService(*this);
        // silent stays true when there is no backend or open fails, and is cleared when the
        // backend supplies either service.
        m_silent = !m_sound && !m_music;
    }
    if (!m_sound) m_sound = std::make_unique<nullaudio::SoundServiceImpl>();
    if (!m_music) m_music = std::make_unique<nullaudio::MusicServiceImpl>();
    // The bridge gets raw pointers to the services, which are never null by this point.
    m_bridge = std::make_unique<SoundEventBridge>(m_sound.get(), m_music.get());
}

Audio::~Audio() {
    // The bridge goes first because it points at the services, then the services, then the
    // backend.
    m_bridge.reset();
    m_sound.reset();
    m_music.reset();
    // Closes the device, now that nothing plays on it.
    m_backend.reset();
}

// A missing switch is written as true (without synchronizing: the store
// writes it at exit or with the next change).
bool Audio::readSwitch(AudioSettings* settings, const char* key) {
    if (!settings) return true;
    if (settings->hasObject(key)) return settings->boolForKey(key);
    settings->setBool(key, true);
    return true;
}

void Audio::storeSwitch(const char* key, bool value) {
    if (!m_settings) return;
    m_settings->setBool(key, value);
    // Each change is synchronized at once, unlike the first-run default that readSwitch writes.
    m_settings->synchronize();
}

void Audio::sound_on(bool value) {
    m_soundOn = value;
    storeSwitch(kSoundOnKey, value);
}

void Audio::music_on(bool value) {
    m_musicOn = value;
    storeSwitch(kMusicOnKey, value);
    if (value)
        m_music->play();
    else
        m_music->stop();
}

void Audio::suspendAll() {
    m_sound->suspend();
    m_music->suspend();
}

void Audio::resumeAll() {
    m_music->resume();
    m_sound->resume();
}

void Audio::pump() {
    if (m_backend) m_backend->pump();
}

} // namespace engine
