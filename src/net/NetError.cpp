#include "net/NetError.h"

#include <cerrno>
#include <cstring>

namespace net {

int lastError() { return errno; }

const std::string& errorString(int code) {
    static std::string text;
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be `buffer`.
    text = strerror_r(code, buffer, sizeof buffer);
    return text;
}

} // namespace net
