#pragma once
// One play of a sound effect, shared by reference count between the sound
// service's caller and the scripts. A handle stays valid after its sound has
// ended, until its source starts another play; from then on (and for a
// handle that never played) its getters answer neutral values (volume and
// pitch 1, loops and playing false, position (0, 0, 0), priority 0) and its
// setters do nothing.

#include <memory>

#include "engine/math/Vector3.h"

namespace engine {

class SoundHandle {
public:
    virtual ~SoundHandle() = default;

    // Makes the handle invalid for good (its sound plays on).
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
    virtual void stop() = 0;
    // Gain, 1 = as recorded; negative, infinite and NaN values are ignored.
    virtual void volume(float value) = 0;
    virtual float volume() const = 0;
    // Playback speed factor, 1 = as recorded; values the device refuses are ignored.
    virtual void pitch(float value) = 0;
    virtual float pitch() const = 0;
    virtual void loops(bool value) = 0;
    virtual bool loops() const = 0;
    virtual void position(const Vector3<float>& value) = 0;
    virtual Vector3<float> position() const = 0;
    virtual bool playing() const = 0;
    virtual float priority() const = 0;
    virtual void priority(float value) = 0;
};

using SoundHandlePtr = std::shared_ptr<SoundHandle>;

} // namespace engine
