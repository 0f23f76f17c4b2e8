/*
 * Wraps getaddrinfo and gethostname. lookupHost turns a host and port into a ConnectionInfo from
 * the first IPv4 TCP result, and getLocalName fills a static buffer.
 */
#include "net/HostLookup.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/DebugLog.h"

namespace net {

ConnectionInfo lookupHost(const std::string& host, unsigned port) {
    if (port > 65535) {
        dbg::print("Error retrieving address info for %s: port %u out of range", host.c_str(), port);
        return ConnectionInfo();
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[16];
    // The port is at most 65535 here, so the text fits in five digits. Port 0 passes a null
    // service, so getaddrinfo looks up the host only and sin_port stays 0.
    std::snprintf(service, sizeof service, "%u", port);
    addrinfo* results = nullptr;
    const int error = getaddrinfo(host.c_str(), port != 0 ? service : nullptr, &hints, &results);
    if (error != 0 || !results) {
        dbg::print("Error retrieving address info for %s: %i", host.c_str(), error);
        if (results) freeaddrinfo(results);
        return ConnectionInfo();
    }
    ConnectionInfo info;
    info.name = host;
    // The AF_INET hint makes every result an IPv4 address, so the cast to sockaddr_in holds.
    const auto* address = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    info.ip = address->sin_addr.s_addr;
    info.port = ntohs(address->sin_port);
    freeaddrinfo(results);
    return info;
}

const char* getLocalName() {
    static char name[256];
    if (gethostname(name, sizeof name) != 0) name[0] = '\0';
    name[sizeof name - 1] = '\0'; // not terminated when the name was cut
    return name;
}

} // namespace net
