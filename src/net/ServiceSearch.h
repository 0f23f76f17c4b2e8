#pragma once

#include <cstdint>
#include <string>

namespace net {

// One service a browse found. ServiceFinder::resolve fills host, port and
// ip; the receiver of the found callback sets quit to end the browse.
struct ServiceSearch {
    std::string name;
    std::string type;
    std::string domain;
    std::string host;
    int port = 0;    // host byte order
    uint32_t ip = 0; // network byte order
    bool quit = false;
};

} // namespace net
