/*
 * Wraps a hashed-verification storage backend as the process-wide user record. It keeps high
 * scores per theme in the "scores" section and a first-play flag in "data", and republishes the
 * backend reload event only for its own backend. get() makes the record on first use, at
 * userdata.plist under the application-support directory.
 */
#include "game/UserData.h"

#include "system/StandardPaths.h"
#include "system/SystemLog.h"
#include "storage/ConflictResolutionSupport.h"
#include "storage/HashedVerificationBackend.h"
#include "script/evt/NamedEvents.h"

namespace zv {

evt::Event<UserData> userDataReloaded(evt::kNamedEvents[evt::kUserDataReloaded].name,
                                      evt::kNamedEvents[evt::kUserDataReloaded].description);

namespace {

constexpr const char* kScores = "scores";
constexpr const char* kData = "data";
constexpr const char* kFirstTime = "is_first_time_played";

evt::Callback reloadCallback(UserData* self) {
    return evt::makeCallback(self, &UserData::onBackendReloaded);
}

bool usableKey(const std::string& key) { return key.find('\0') == std::string::npos; }

} // namespace

UserData& UserData::get() {
    // An empty path is passed when the platform gives no such directory.
    static UserData record([] {
        auto folder = platform::applicationSupportDirectory();
        return folder ? *folder + "/userdata.plist" : std::string();
    }());
    return record;
}

UserData::UserData(const std::string& path)
    : m_backend(std::make_unique<storage::HashedVerificationBackend>(path, true)) {
    // Conflict settings are applied only when the backend supports them; scores get their own
    // setting apart from the default.
    if (auto* conflicts = dynamic_cast<storage::ConflictResolutionSupport*>(m_backend.get())) {
        conflicts->setDefaultConflictResolution(1);
        conflicts->setConflictResolution(kScores, 3);
    }
    storage::onStorageBackendReloaded.subscribe(reloadCallback(this));
}

// Unsubscribes with a callback built by the same helper as the one that was subscribed.
UserData::~UserData() { storage::onStorageBackendReloaded.unsubscribe(reloadCallback(this)); }

std::string UserData::highScoreKey(const std::string& theme) {
    // The theme "orlim" keeps the unsuffixed key; any other theme uses "high_score_<theme>".
    return theme == "orlim" ? std::string("high_score") : "high_score_" + theme;
}

bool UserData::first_time_played() const { return m_backend->getBool(true, kFirstTime, kData); }

void UserData::set_first_time_played(bool value) { m_backend->setBool(value, kFirstTime, kData); }

int UserData::getHighScore(const std::string& theme) const {
    const std::string key = highScoreKey(theme);
    // The key is passed as a C string, which a zero byte would cut short, so such a key reads 0.
    if (!usableKey(key)) return 0;
    return m_backend->getInt(0, key.c_str(), kScores);
}

void UserData::setHighScore(const std::string& theme, int score) {
    const std::string key = highScoreKey(theme);
    if (!usableKey(key)) {
        platform::systemLog("UserData: refused a theme name holding a zero byte");
        return;
    }
    // Only a score at least as high as the stored one is written; an equal score is stored again.
    if (score < getHighScore(theme)) return;
    m_backend->setInt(score, key.c_str(), kScores);
}

void UserData::flush() { m_backend->save(); }

void UserData::onBackendReloaded(storage::StorageBackend* reloaded) {
    if (reloaded == m_backend.get()) userDataReloaded.publish(this);
}

} // namespace zv
