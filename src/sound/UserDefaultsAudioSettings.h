#pragma once
// The audio front's switches kept in the standard preferences store
// (UserDefaults::standard(), looked up at each call so that a store a test
// puts in its place is the one used).

#include "engine/audio/AudioSettings.h"

namespace platform {

class UserDefaultsAudioSettings : public engine::AudioSettings {
public:
    bool hasObject(const std::string& key) const override;
    bool boolForKey(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    void synchronize() override;
};

} // namespace platform
