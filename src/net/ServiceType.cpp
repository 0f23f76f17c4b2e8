/*
 * Appends "._tcp" unless the type ends in it and has at least six characters, and prefixes "_"
 * when missing, so "http" becomes "_http._tcp".
 */
#include "net/ServiceType.h"

namespace net {

std::string normalizeServiceType(const std::string& type) {
    static const std::string kSuffix = "._tcp";
    std::string result = type;
    if (result.size() < 6 || result.compare(result.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        result += kSuffix;
    if (!type.empty() && type[0] != '_') result.insert(0, 1, '_');
    return result;
}

} // namespace net
