/*
 * URIs are built from their parts or from text and are turned back into text. Parsing splits at
 * the first "://" and leaves both parts empty when there is none. getExtension matches a regex
 * against the path.
 */
#include "engine/URI.h"

#include <cstring>

#include "engine/DebugLog.h"
#include "engine/Regex.h"

namespace engine {

URI::URI(std::string scheme, std::string path)
    : m_scheme(std::move(scheme)), m_path(std::move(path)) {}

URI::URI(const std::string& text) { parse(text.data(), text.size()); }

URI::URI(const char* text) {
    if (text)
        parse(text, std::strlen(text));
}

void URI::parse(const char* text, size_t length) {
    const std::string whole(text, length);
    const size_t separator = whole.find("://");
    if (separator == std::string::npos)
        return;
    m_scheme = whole.substr(0, separator);
    m_path = whole.substr(separator + 3);
}

std::string URI::getURI() const { return m_scheme + "://" + m_path; }

std::string URI::getExtension() const {
    const char* error = nullptr;
    // The pattern is compiled on every call and freed before the successful return; the path
    // "dir/file.tar.gz" gives "gz".
    Regex* re = regexCompile("\\.([^.]+)$", &error);
    if (!re) {
        dbg::print("URI::getExtension - error compiling regex: '%s'", error ? error : "");
        return std::string();
    }
    std::string extension;
    const char* begin = nullptr;
    int length = 0;
    if (regexSearch(re, m_path.c_str(), nullptr, nullptr) &&
        regexGetSubexpression(re, 1, &begin, &length) && begin && length > 0)
        extension.assign(begin, static_cast<size_t>(length));
    regexFree(re);
    return extension;
}

} // namespace engine
