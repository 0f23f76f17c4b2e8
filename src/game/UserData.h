#pragma once
// zv::UserData: the game's persistent record, the first-run flag and the
// best score of each visual theme, kept in a checksum-verified store (see
// storage::HashedVerificationBackend) in the file "userdata.plist" of the
// user-data folder. Values change in memory; only `flush` writes them, so
// values set after the last flush are lost at exit. A missing or tampered
// file starts empty: first run, every score 0.
//
// Stored values:
//   "is_first_time_played"   group "data"    bool, default true
//   "high_score"             group "scores"  int, default 0: theme "orlim"
//   "high_score_<theme>"     group "scores"  int, default 0: any other theme
// A theme that is not valid text (or holds a zero byte) has no key: its
// score reads 0 and setting it is refused with a log line.
// Main thread only.

#include <memory>
#include <string>

#include "storage/StorageBackend.h"
#include "script/evt/Event.h"

namespace zv {

class UserData {
public:
    // The process-wide record over <user-data folder>/userdata.plist, made
    // on first use and destroyed at exit without saving.
    static UserData& get();

    // A record over the verified store at `path` (tests use their own).
    explicit UserData(const std::string& path);
    // Unsubscribes, then drops the store without saving.
    ~UserData();
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    // "high_score" for exactly "orlim" (case-sensitive), else
    // "high_score_" + theme.
    static std::string highScoreKey(const std::string& theme);

    bool first_time_played() const;
    void set_first_time_played(bool value);

    int getHighScore(const std::string& theme) const;
    // Stores `score` unless it is lower than the stored one; an equal score
    // is stored again (and makes the store dirty).
    void setHighScore(const std::string& theme, int score);

    // Writes the store when something changed ("Failed to save!" and a
    // retry at the next flush when the write fails).
    void flush();

    // Subscribed to "onStorageBackendReloaded": publishes "userDataReloaded"
    // with this record when the reloaded backend is its own.
    void onBackendReloaded(storage::StorageBackend* reloaded);

    storage::StorageBackend& backend() const { return *m_backend; }

private:
    std::unique_ptr<storage::StorageBackend> m_backend;
};

// "userDataReloaded": the user data was cleared and reloaded; the payload
// is the record. Not visible to scripts.
extern evt::Event<UserData> userDataReloaded;

} // namespace zv
