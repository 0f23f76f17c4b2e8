#pragma once

#include <string>

namespace net {

// The service type every DNS-SD call receives: ends in "._tcp" (appended
// when the type is shorter than 6 characters or does not end so), and starts
// with "_" when the caller's type is not empty (prefixed when missing).
// "" -> "._tcp", "chat" -> "_chat._tcp", "_chat._udp" -> "_chat._udp._tcp".
std::string normalizeServiceType(const std::string& type);

} // namespace net
