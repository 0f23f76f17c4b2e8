#pragma once
// The application's preferences: a typed key/value store kept in an XML
// property list at $XDG_CONFIG_HOME/zorvex/defaults.plist (default
// ~/.config/zorvex/). Read once when the store is made; `synchronize` writes
// it; values still unwritten at normal exit are written then.
//
// Reads convert the way the desktop's preferences do: a number or a string
// answers integerForKey with its (leading) integer and boolForKey with
// "non-zero" / "YES" / "true"; a missing key answers 0, false, "" or 0.0.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class UserDefaults {
public:
    // The process-wide store at its standard place, made on first use.
    static UserDefaults& standard();

    // A store over the file at `path`; an empty path keeps values in
    // memory only (synchronize then does nothing and succeeds).
    explicit UserDefaults(std::string path);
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
    void remove(const std::string& key);

    // Writes the store when it has unwritten changes. False (with a log
    // line) when the write failed; the store then stays dirty.
    bool synchronize();
    bool dirty() const;

    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
