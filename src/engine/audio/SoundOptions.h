#pragma once
// How one sound effect is played (a plain value).

namespace engine {

struct SoundOptions {
    SoundOptions() = default;
    SoundOptions(bool loops_, float priority_, int occurences_)
        : loops(loops_), priority(priority_), occurences(occurences_) {}

    // The sound starts over at its end until stopped.
    bool loops = false;
    // When every source is busy, a new sound may take over the source of a
    // non-looping sound whose priority is not above its own.
    float priority = 0.0f;
    // The most copies of the same sound that may play at once; above 7 there
    // is no limit, 0 never plays.
    int occurences = 8;
};

} // namespace engine
