#pragma once
// Plain name services.

#include <string>

#include "net/ConnectionInfo.h"

namespace net {

// The first IPv4 address of `host` (through getaddrinfo, which may consult
// the system's resolver), as (host, address, port); port 0 asks for none.
// The default info, with a log line, when the lookup fails or the port is
// above 65535.
ConnectionInfo lookupHost(const std::string& host, unsigned port);

// The machine's host name, in one static buffer the next call overwrites.
// Always terminated; empty when the system does not say.
const char* getLocalName();

} // namespace net
