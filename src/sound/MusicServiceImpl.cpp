/*
 * Keeps a playlist and an index into it, plays the indexed song through the delegate, and advances
 * on next or when pump finds the delegate's end flag. m_playing records that playing was asked
 * for, even when the music switch is off or no song is current. suspend saves that flag, and
 * resume uses it to restart the song at its saved position.
 */
#include "sound/MusicServiceImpl.h"

#include <climits>

#include "engine/audio/Audio.h"

namespace platform {

MusicServiceImpl::MusicServiceImpl(engine::Audio& front, MusicPlayerFactory factory)
    : m_front(front), m_delegate(std::move(factory)) {}

const engine::Song* MusicServiceImpl::current() const {
    if (m_index < 0 || static_cast<size_t>(m_index) >= m_playlist.size()) return nullptr;
    return &m_playlist[static_cast<size_t>(m_index)];
}

void MusicServiceImpl::addToPlaylist(const engine::Song& song) {
    m_playlist.push_back(song);
}

void MusicServiceImpl::clearPlaylist() {
    stop();
    if (const engine::Song* song = current())
        if (MusicPlayer* player = m_delegate.getPlayer(*song)) player->setCurrentTime(0.0);
    m_playlist.clear();
    m_index = 0;
}

void MusicServiceImpl::next() {
    stop();
    // The cap keeps repeated calls to next past the end from overflowing the index.
    if (m_index < INT_MAX) ++m_index;
    if (m_playlistLoops && static_cast<size_t>(m_index) >= m_playlist.size()) m_index = 0;
    play();
}

void MusicServiceImpl::play() {
    m_playing = true;
    const engine::Song* song = current();
    if (!song || !m_front.music_on()) return;
    if (MusicPlayer* player = m_delegate.getPlayer(*song)) player->play();
}

void MusicServiceImpl::pause() {
    if (const engine::Song* song = current())
        if (MusicPlayer* player = m_delegate.getPlayer(*song)) player->pause();
    m_playing = false;
}

void MusicServiceImpl::stop() {
    if (current()) m_delegate.stop();
    m_playing = false;
}

void MusicServiceImpl::suspend() {
    if (m_suspended) return;
    m_wasPlaying = m_playing;
    pause();
    m_suspended = true;
}

void MusicServiceImpl::resume() {
    if (m_suspended && m_wasPlaying && current()) {
        const MusicPlayer* before = m_delegate.player();
        // The position is read before stop releases the player.
        const double time = before ? before->currentTime() : 0.0;
        // Stopping first makes play build a fresh player for the song, which is then moved to the
        // saved time.
        stop();
        play();
        if (const engine::Song* song = current())
            if (MusicPlayer* player = m_delegate.getPlayer(*song)) player->setCurrentTime(time);
    }
    m_suspended = false;
}

void MusicServiceImpl::pump() {
    m_delegate.pump();
    if (m_delegate.takeEnd()) next();
}

} // namespace platform
