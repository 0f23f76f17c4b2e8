#pragma once
// Sound effects: short sounds decoded once and kept until unloaded, played
// on a fixed set of sources. Sounds are named by URI and found through the
// file layer. Main thread only.

#include <string>

#include "engine/URI.h"
#include "engine/audio/SoundHandle.h"
#include "engine/audio/SoundOptions.h"
#include "engine/math/Vector3.h"

namespace engine {

class SoundService {
public:
    virtual ~SoundService() = default;

    // Loads every sound file of `scheme` whose path matches the regular
    // expression `pattern` as a whole.
    virtual void precache(const std::string& scheme, const std::string& pattern) = 0;
    // Loads one sound unless it is loaded.
    virtual void precache(const URI& uri) = 0;
    // Starts a play; never null (an invalid handle when nothing plays).
    virtual SoundHandlePtr play(const URI& uri, const SoundOptions& options) = 0;
    virtual void setListenerPosition(const Vector3<float>& position) = 0;
    // Silences every effect until resume; both are harmless when repeated.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // How many copies of the sound are playing now.
    virtual int getOccurences(const URI& uri) = 0;
    // Stops the sound's copies and frees it.
    virtual void unloadSound(const URI& uri) = 0;
    // The same for every sound of `scheme` whose path matches `pattern` as a whole.
    virtual void unloadSounds(const std::string& scheme, const std::string& pattern) = 0;
};

} // namespace engine
