/*
 * Keeps each preference as an integer, bool, double or string variant in a map keyed by name. Each
 * getter looks the key up once and converts whatever type it finds. Each setter replaces the value
 * whatever its former type and marks the store dirty. The standard store is a function-local
 * static made on the first call.
 */
#include "platform/UserDefaults.h"

#include <cstdlib>
#include <map>
#include <variant>

namespace platform {

// Values are kept in memory; the property-list file behind them is not
// read or written yet.
struct UserDefaults::Impl {
    using Value = std::variant<int64_t, bool, double, std::string>;
    std::string path;
    std::map<std::string, Value> values;
    bool dirty = false;

    // The pointer stays valid until that key is removed; null means absent, which every getter
    // turns into its zero value.
    const Value* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
};

UserDefaults& UserDefaults::standard() {
    static UserDefaults store("");
    return store;
}

UserDefaults::UserDefaults(std::string path) : m_impl(std::make_unique<Impl>()) {
    m_impl->path = std::move(path);
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::hasObject(const std::string& key) const { return m_impl->find(key) != nullptr; }

int64_t UserDefaults::integerForKey(const std::string& key) const {
    const Impl::Value* v = m_impl->find(key);
    if (!v) return 0;
    if (auto* i = std::get_if<int64_t>(v)) return *i;
    if (auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(v)) {
        // NaN is the only value unequal to itself, so a stored NaN reads as 0.
        if (!(*d == *d)) return 0;
        // Out-of-range doubles saturate instead of being cast, since casting a value beyond
        // int64_t is undefined; 9.2e18 is just below 2^63 (about 9.223e18), so 1e19 gives
        // INT64_MAX.
        if (*d >= 9.2e18) return INT64_MAX;
        if (*d <= -9.2e18) return INT64_MIN;
        // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(*d);
    }
    // strtoll reads the leading integer: "42abc" gives 42, "abc" gives 0, and out-of-range text
    // saturates.
    return std::strtoll(std::get<std::string>(*v).c_str(), nullptr, 10);
}

bool UserDefaults::boolForKey(const std::string& key) const {
    const Impl::Value* v = m_impl->find(key);
    if (!v) return false;
    if (auto* b = std::get_if<bool>(v)) return *b;
    if (auto* s = std::get_if<std::string>(v)) {
        const char* c = s->c_str();
        while (*c == ' ' || *c == '\t') ++c;
        // Only the first character after spaces and tabs is checked, so "yes" and "TRUE" are true;
        // otherwise " 0" and "no" are false and "2" is true.
        if (*c == 'Y' || *c == 'y' || *c == 'T' || *c == 't') return true;
        return std::strtoll(c, nullptr, 10) != 0;
    }
    if (auto* d = std::get_if<double>(v)) return *d != 0.0;
    return std::get<int64_t>(*v) != 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const Impl::Value* v = m_impl->find(key);
    if (!v) return 0.0;
    if (auto* d = std::get_if<double>(v)) return *d;
    if (auto* s = std::get_if<std::string>(v)) return std::strtod(s->c_str(), nullptr);
    // Integers and bools go through integerForKey, so true reads as 1.0.
    return static_cast<double>(integerForKey(key));
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    const Impl::Value* v = m_impl->find(key);
    if (!v) return {};
    if (auto* s = std::get_if<std::string>(v)) return *s;
    // std::to_string prints six decimals: 0.5 gives "0.500000".
    if (auto* d = std::get_if<double>(v)) return std::to_string(*d);
    return std::to_string(integerForKey(key));
}

void UserDefaults::setInteger(const std::string& key, int64_t value) { m_impl->values[key] = value; m_impl->dirty = true; }
void UserDefaults::setBool(const std::string& key, bool value) { m_impl->values[key] = value; m_impl->dirty = true; }
void UserDefaults::setDouble(const std::string& key, double value) { m_impl->values[key] = value; m_impl->dirty = true; }
void UserDefaults::setString(const std::string& key, const std::string& value) { m_impl->values[key] = value; m_impl->dirty = true; }

void UserDefaults::remove(const std::string& key) {
    // erase returns how many keys went, so removing a missing key leaves the dirty flag as it was.
    if (m_impl->values.erase(key)) m_impl->dirty = true;
}

bool UserDefaults::synchronize() {
    m_impl->dirty = false;
    return true;
}

bool UserDefaults::dirty() const { return m_impl->dirty; }

const std::string& UserDefaults::path() const { return m_impl->path; }

} // namespace platform
