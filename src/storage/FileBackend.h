#pragma once
// storage::FileBackend: a StorageBackend kept as one dictionary in an XML
// property-list file: top-level values and one dictionary per group.
//
// The file is read when the backend is made; a missing file, or one that is
// unreadable, over the size cap, too deeply nested, malformed (logged) or
// not a dictionary gives an empty store. `save` replaces the file
// atomically and durably (see system/AtomicFile.h) when a setter or a
// removal changed the store; "Failed to save!" is logged when it cannot,
// the store stays dirty and the old file stays as it was. A file that
// was there but could not be opened or read (no permission, an I/O
// error, another program's lease) is never replaced: the first save moves
// it to "<path>.unreadable" (see platform::keepUnreadFile) and says so in the
// log, and a save that cannot move it fails.
//
// A group name under which the store holds something other than a
// dictionary is invalid: "Invalid group: '<name>'. Value will not be
// saved." is logged, setters store nothing (but still mark the store
// dirty) and getters give their defaults. Lookups create a missing group in
// memory. Keys, group names and strings that are not valid UTF-8 text
// that the file can carry are refused with a log line (nothing stored,
// the store stays as it was), so that a saved file always loads back.
// For the same reason a setter that would take the file past a limit its
// reader keeps (1 MiB of text, 1024 keys, 1024 dictionaries and arrays;
// see system/PlistXml.h) is refused with a log line naming the key and the
// limit: the store keeps its old contents and stays writable. The store
// keeps its file's size and counts as it changes to check this cheaply.
// A lookup that would create a group past a limit creates none.

#include <cstddef>
#include <string>

#include "storage/StorageBackend.h"
#include "system/PlistValue.h"

namespace storage {

// `name` under the user's Documents folder ($HOME/Documents).
std::string documentsPath(const std::string& name);

class FileBackend : public StorageBackend {
public:
    // What part of the file a value takes: its text's bytes, its keys and
    // its dictionaries and arrays (itself included).
    struct Usage {
        std::size_t bytes = 0;
        std::size_t keys = 0;
        std::size_t containers = 0;
        std::size_t entities = 0;
        // The longest text holding a character entity (not kept for the
        // whole file: a new value's own is checked).
        std::size_t longestEntityText = 0;
    };

    // `path` is the file's full path when `absolute`, else a name under the
    // Documents folder.
    FileBackend(const std::string& path, bool absolute);
    // Releases the store without saving.
    ~FileBackend() override;

    void setBool(bool value, const char* key, const char* group) override;
    void setInt(int value, const char* key, const char* group) override;
    void setUInt(unsigned int value, const char* key, const char* group) override;
    void setInt64(long long value, const char* key, const char* group) override;
    void setUInt64(unsigned long long value, const char* key, const char* group) override;
    void setDouble(double value, const char* key, const char* group) override;
    void setString(const char* value, const char* key, const char* group) override;
    // An empty vector changes nothing (an existing value stays).
    void setData(const ByteVector& value, const char* key, const char* group) override;

    bool getBool(bool defaultValue, const char* key, const char* group) override;
    int getInt(int defaultValue, const char* key, const char* group) override;
    unsigned int getUInt(unsigned int defaultValue, const char* key, const char* group) override;
    long long getInt64(long long defaultValue, const char* key, const char* group) override;
    unsigned long long getUInt64(unsigned long long defaultValue, const char* key,
                                 const char* group) override;
    double getDouble(double defaultValue, const char* key, const char* group) override;
    std::string getString(const char* defaultValue, const char* key, const char* group) override;
    void getData(ByteVector& out, const char* key, const char* group) override;

    // Marks the store dirty when something was removed.
    void remove(const char* key, const char* group) override;
    // True for a null or empty name, else when the top level holds anything
    // under the name.
    bool hasGroup(const char* group) override;
    bool hasKey(const char* key, const char* group) override;
    // Every value of the whole store, whatever `group` says: top-level
    // values as (key, group or ""), values inside a dictionary as (key, the
    // dictionary's key), nested dictionaries likewise; in key order.
    KeyList keys(const char* group) override;

    void save() override;

    bool dirty() const { return m_dirty; }
    const std::string& path() const { return m_path; }

protected:
    // What the file holds around the store, and the depth at which the
    // store's dictionary stands in it.
    struct Envelope {
        Usage usage;
        int indent = 0;
    };
    virtual Envelope envelope() const;
    // Counts the store again; called whenever m_root is replaced.
    void measure();

    // The dictionary of `group` (created when missing); null, with the log
    // line, when the name holds something else, and null when creating it
    // would take the file past a limit.
    platform::PlistValue::Dict* findOrCreateGroup(const char* group);
    // Writes `root` as the file; false, with "Failed to save!", on failure.
    bool writeFile(const platform::PlistValue& root);

    bool m_dirty = false;
    std::string m_path;
    platform::PlistValue m_root; // always a dictionary

private:
    void store(const char* key, const char* group, platform::PlistValue value);
    const platform::PlistValue* find(const char* key, const char* group);

    // The limit the file would be past with `grow` added and `shrink`
    // taken from the store, or null.
    const char* overLimit(const Usage& grow, const Usage& shrink) const;

    bool m_unreadFile = false; // a file at m_path that could not be read
    Usage m_usage;             // the store's share of the file
};

} // namespace storage
