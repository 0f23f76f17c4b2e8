#pragma once
// Resource identifier: a scheme that the file layer maps to a folder or a
// built-in source, and a path within it; written scheme "://" path. Plain
// value, ordered by scheme then path (the key order of the resource caches).

#include <string>

namespace engine {

class URI {
public:
    URI() = default;
    // Stores both parts unchanged.
    URI(std::string scheme, std::string path);
    // Parses the text form: the scheme is the text before the first "://",
    // the path everything after it. Text without "://" (or a null pointer)
    // gives an empty URI.
    URI(const std::string& text);
    URI(const char* text);

    // Both parts non-empty.
    bool isValid() const { return !m_scheme.empty() && !m_path.empty(); }
    // scheme + "://" + path.
    std::string getURI() const;
    // The text after the last dot of the path (it does not stop at '/'), or
    // "" when the path has no dot or ends with one.
    std::string getExtension() const;

    bool operator==(const URI& other) const {
        return m_scheme == other.m_scheme && m_path == other.m_path;
    }
    bool operator!=(const URI& other) const { return !(*this == other); }
    bool operator<(const URI& other) const {
        return m_scheme < other.m_scheme || (m_scheme == other.m_scheme && m_path < other.m_path);
    }

    std::string m_scheme;
    std::string m_path;

private:
    void parse(const char* text, size_t length);
};

} // namespace engine
