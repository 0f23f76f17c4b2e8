/*
 * Owns one music player: it is reused while the requested URI matches the one it was made for, and
 * otherwise the old player is stopped and a new one is built through the factory from the file's
 * stream. The player's end callback only sets a flag, which takeEnd reads and clears, so the end
 * reaches the caller after the player's own pump has returned.
 */
#include "sound/MusicServiceDelegate.h"

#include "resources/Files.h"
#include "system/SystemLog.h"

namespace platform {

MusicPlayer* MusicServiceDelegate::getPlayer(const engine::Song& song) {
    if (m_player && song.uri == m_currentSong) {
        // The same song again (say after the playlist was refilled): it
        // plays as this entry asks.
        m_player->setLoops(song.loops);
        m_player->setVolume(song.volume);
        return m_player.get();
    }
    stop();
    engine::FilePtr file = engine::Files::get().getFile(song.uri);
    if (!file) {
        systemLog("MusicService: File not found at URI: %s", song.uri.getURI().c_str());
        return nullptr;
    }
    m_player = m_factory ? m_factory(file->openStream()) : nullptr;
    if (!m_player) return nullptr;
    m_player->setLoops(song.loops);
    m_player->setVolume(song.volume);
    MusicPlayer* reporting = m_player.get();
    // An end counts only while the reporting player is still the one held, so a replaced player
    // cannot mark its successor ended.
    m_player->setEndHandler([this, reporting] {
        if (m_player.get() == reporting) m_ended = true;
    });
    m_currentSong = song.uri;
    return m_player.get();
}

void MusicServiceDelegate::stop() {
    m_ended = false;
    if (!m_player) return;
    // Moving the player out first leaves m_player null before its handler is cleared and it is
    // stopped.
    std::unique_ptr<MusicPlayer> player = std::move(m_player);
    player->setEndHandler(nullptr);
    player->stop();
}

void MusicServiceDelegate::pump() {
    if (m_player) m_player->pump();
}

bool MusicServiceDelegate::takeEnd() {
    const bool ended = m_ended;
    m_ended = false;
    return ended;
}

} // namespace platform
