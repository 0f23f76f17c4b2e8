#pragma once
// Suspends the sound and music services while the application is inactive.
// The shell calls onAppInactive when its window loses the focus and
// onAppActive when it gets it back; repeating either is harmless.

namespace engine {

class SoundService;
class MusicService;

class SoundEventBridge {
public:
    SoundEventBridge(SoundService* sound, MusicService* music) : m_sound(sound), m_music(music) {}

    // The sound service's suspend, then the music service's.
    void onAppInactive();
    // The music service's resume, then the sound service's.
    void onAppActive();

private:
    SoundService* m_sound; // not owned; may be null
    MusicService* m_music; // not owned; may be null
};

} // namespace engine
