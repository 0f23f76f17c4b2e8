#pragma once
// One entry of the music playlist (a plain value).

#include <utility>

#include "engine/URI.h"

namespace engine {

struct Song {
    Song() = default;
    Song(URI uri_, bool loops_, float volume_)
        : uri(std::move(uri_)), loops(loops_), volume(volume_) {}

    URI uri;
    // The song starts over at its end: the playlist does not move on by itself.
    bool loops = false;
    // Gain of the player: 1 is full volume, 0 silent.
    float volume = 1.0f;
};

} // namespace engine
