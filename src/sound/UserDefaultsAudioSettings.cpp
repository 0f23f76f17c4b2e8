/*
 * Forwards each audio setting read and write to the standard preferences store, looking it up
 * again at every call.
 */
#include "sound/UserDefaultsAudioSettings.h"

#include "system/UserDefaults.h"

namespace platform {

bool UserDefaultsAudioSettings::hasObject(const std::string& key) const {
    return UserDefaults::standard().hasObject(key);
}

bool UserDefaultsAudioSettings::boolForKey(const std::string& key) const {
    return UserDefaults::standard().boolForKey(key);
}

void UserDefaultsAudioSettings::setBool(const std::string& key, bool value) {
    UserDefaults::standard().setBool(key, value);
}

void UserDefaultsAudioSettings::synchronize() {
    UserDefaults::standard().synchronize();
}

} // namespace platform
