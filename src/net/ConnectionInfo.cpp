#include "net/ConnectionInfo.h"

#include <arpa/inet.h>

namespace net {

std::string ConnectionInfo::ipText() const {
    in_addr address{};
    address.s_addr = ip;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text)) return std::string();
    return text;
}

void ConnectionInfo::setIpText(const std::string& text) {
    in_addr address{};
    // inet_pton takes exactly four decimal parts; a zero byte inside the
    // text ends it early, so such text is refused as a whole.
    if (text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1)
        ip = address.s_addr;
    else
        ip = 0;
}

} // namespace net
