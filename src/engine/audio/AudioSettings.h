#pragma once
// Where the audio front keeps the player's sound and music switches between
// runs: a small view of the preferences store, supplied from below so that
// the engine includes no platform header.

#include <string>

namespace engine {

class AudioSettings {
public:
    virtual ~AudioSettings() = default;
    virtual bool hasObject(const std::string& key) const = 0;
    virtual bool boolForKey(const std::string& key) const = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    // Writes what changed to lasting storage.
    virtual void synchronize() = 0;
};

} // namespace engine
