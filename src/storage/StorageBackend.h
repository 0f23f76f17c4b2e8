#pragma once
// storage::StorageBackend: a persistent store of typed values, each under a
// key inside a group (a named sub-table; a null or empty group is the top
// level). Keys and groups are zero-terminated UTF-8 text.
//
// Number values read back converted to the kind asked for; a missing value
// or one of another kind gives the caller's default. Nothing is written until
// `save`. Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/evt/Event.h"

namespace storage {

using ByteVector = std::vector<uint8_t>;
// (key, group) pairs as `keys` lists them.
using KeyList = std::vector<std::pair<std::string, std::string>>;

class StorageBackend {
public:
    virtual ~StorageBackend() = default;

    virtual void setBool(bool value, const char* key, const char* group) = 0;
    virtual void setInt(int value, const char* key, const char* group) = 0;
    virtual void setUInt(unsigned int value, const char* key, const char* group) = 0;
    virtual void setInt64(long long value, const char* key, const char* group) = 0;
    virtual void setUInt64(unsigned long long value, const char* key, const char* group) = 0;
    virtual void setDouble(double value, const char* key, const char* group) = 0;
    virtual void setString(const char* value, const char* key, const char* group) = 0;
    virtual void setData(const ByteVector& value, const char* key, const char* group) = 0;

    virtual bool getBool(bool defaultValue, const char* key, const char* group) = 0;
    virtual int getInt(int defaultValue, const char* key, const char* group) = 0;
    virtual unsigned int getUInt(unsigned int defaultValue, const char* key, const char* group) = 0;
    virtual long long getInt64(long long defaultValue, const char* key, const char* group) = 0;
    virtual unsigned long long getUInt64(unsigned long long defaultValue, const char* key,
                                         const char* group) = 0;
    virtual double getDouble(double defaultValue, const char* key, const char* group) = 0;
    virtual std::string getString(const char* defaultValue, const char* key, const char* group) = 0;
    // Fills `out` with the bytes stored under the key; empties it when there
    // are none.
    virtual void getData(ByteVector& out, const char* key, const char* group) = 0;

    virtual void remove(const char* key, const char* group) = 0;
    virtual bool hasGroup(const char* group) = 0;
    virtual bool hasKey(const char* key, const char* group) = 0;
    virtual KeyList keys(const char* group) = 0;

    // Writes the store; the default does nothing.
    virtual void save() {}
};

// "onStorageBackendReloaded": a backend was reloaded; the payload is that
// backend. Nothing in the system publishes it.
extern evt::Event<StorageBackend> onStorageBackendReloaded;

} // namespace storage
