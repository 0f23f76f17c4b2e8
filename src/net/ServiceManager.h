#pragma once
// Advertises local TCP services over DNS-SD under the computer's default
// name. Registrations are kept in one process-wide map keyed by (port,
// normalised type) and live until stopped or until the process exits;
// nothing polls them. Without DNS-SD every call fails quietly.

#include <string>

namespace net {

class ServiceManager {
public:
    // Advertises `type` (normalised, see ServiceType.h) on `port`. False
    // when DNS-SD is missing, the port is above 65535, the pair is already
    // advertised, or the daemon refuses.
    static bool startService(const std::string& type, unsigned port);
    // Withdraws the service of (normalised) `type` on `port`, if any.
    static void stopService(const std::string& type, unsigned port);
    // Withdraws every service, in (port, type) order.
    static void stopAllServices();
};

} // namespace net
