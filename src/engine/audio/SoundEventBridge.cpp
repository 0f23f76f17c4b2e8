/*
 * Forwards focus changes to both services and skips a null one; resume runs in the reverse order
 * of suspend.
 */
#include "engine/audio/SoundEventBridge.h"

#include "engine/audio/MusicService.h"
#include "engine/audio/SoundService.h"

namespace engine {

void SoundEventBridge::onAppInactive() {
    if (m_sound) m_sound->suspend();
    if (m_music) m_music->suspend();
}

void SoundEventBridge::onAppActive() {
    if (m_music) m_music->resume();
    if (m_sound) m_sound->resume();
}

} // namespace engine
