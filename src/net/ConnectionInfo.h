#pragma once
// A peer: host name or dotted address text, IPv4 address in network byte
// order, port in host byte order. The default (empty, 0, 0) means no peer.

#include <cstdint>
#include <string>

namespace net {

struct ConnectionInfo {
    std::string name;
    uint32_t ip = 0;   // network byte order
    uint32_t port = 0; // host byte order

    // The address as dotted text ("127.0.0.1").
    std::string ipText() const;
    // Parses dotted IPv4 text ("a.b.c.d", each part 0-255). Text that does
    // not parse stores 0 (no address), never the all-ones broadcast address.
    void setIpText(const std::string& text);
};

} // namespace net
