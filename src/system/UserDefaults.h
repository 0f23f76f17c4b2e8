#pragma once
// The application's preferences: a typed key/value store kept in an XML
// property list at $XDG_CONFIG_HOME/zorvex/defaults.plist (default
// ~/.config/zorvex/defaults.plist). The file is read once, when the store is
// made; a missing, unreadable, oversized, too deeply nested or malformed
// file gives an empty store. A file that is there but could not be opened
// or read (no permission, an I/O error) is kept: the first write moves it
// to "<path>.unreadable" (see keepUnreadFile). `synchronize` writes the file
// atomically and durably (mode 0600, its folder created when missing); a
// store that still has unwritten changes writes them when it is destroyed, so the standard
// store's changes reach the disk at normal exit (return from main or
// exit()) even when nobody synchronized.
//
// Reads convert the way the desktop's preferences do: a number or a string
// answers integerForKey with its (leading) integer and boolForKey with
// "non-zero" / "YES" / "true"; a missing key answers 0, false, "" or 0.0.
// Keys and strings must be valid UTF-8 text that XML can carry: setters
// refuse anything else with a log line and leave the store unchanged. So
// does a setter that would take the file past a limit its reader keeps
// (1 MiB of text, 1024 keys; see PlistXml.h), so that later writes of the
// other values still succeed. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class UserDefaults {
public:
    // The process-wide store at its standard place, made on first use (in
    // memory only when neither XDG_CONFIG_HOME nor HOME names a folder), or
    // the store a test put in its place.
    static UserDefaults& standard();
    // Makes standard() answer `store` (not owned; null: the process-wide
    // store again) and returns the previous replacement. Tests give each
    // case a store of its own so that no value leaks from one to the next.
    static UserDefaults* replaceStandard(UserDefaults* store);
    // The standard file's path, or "" when there is none.
    static std::string standardPath();

    // A store over the file at `path`; an empty path keeps values in
    // memory only (synchronize then does nothing and succeeds).
    explicit UserDefaults(std::string path);
    // Writes unwritten changes (see above).
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // True when the key holds a value of any type.
    bool hasObject(const std::string& key) const;

    int64_t integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::string stringForKey(const std::string& key) const;

    void setInteger(const std::string& key, int64_t value);
    void setBool(const std::string& key, bool value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    // Removes the key; the store becomes dirty when something was removed.
    void remove(const std::string& key);

    // Writes the store when it has unwritten changes. False (with the log
    // line "Failed to save!" and the reason) when the write failed; the store
    // then stays dirty and the file keeps its old content.
    bool synchronize();
    bool dirty() const;

    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
