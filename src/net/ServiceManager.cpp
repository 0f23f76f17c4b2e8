/*
 * Registers and withdraws DNS-SD advertisements. Each live reference is kept in a process-wide map
 * under (port, normalised type), so the same pair cannot be registered twice and stopService can
 * find the reference to deallocate. Deallocating a reference is how a service is withdrawn.
 */
#include "net/ServiceManager.h"

#include <arpa/inet.h>
#include <map>
#include <utility>

#include "engine/DebugLog.h"
#include "net/DnsSdApi.h"
#include "net/ServiceType.h"

namespace net {

namespace {

using Registrations = std::map<std::pair<unsigned, std::string>, DnsSdRef>;

Registrations& registrations() {
    static Registrations map;
    return map;
}

} // namespace

bool ServiceManager::startService(const std::string& type, unsigned port) {
    const DnsSdApi* api = dnsSd();
    if (!api) return false;
    if (port > 65535) {
        dbg::print("Error registering service %s:%u: port out of range", type.c_str(), port);
        return false;
    }
    const std::string normalized = normalizeServiceType(type);
    const auto key = std::make_pair(port, normalized);
    // The duplicate check uses the normalised type, so "http" and "_http._tcp" on the same port
    // count as one service.
    if (registrations().count(key) != 0) return false;
    DnsSdRef ref = nullptr;
    const DnsSdError error =
        api->registerService(&ref, 0, 0, nullptr, normalized.c_str(), nullptr, nullptr,
                             htons(static_cast<uint16_t>(port)), 0, nullptr, nullptr, nullptr);
    if (error != 0) {
        if (ref) api->refDeallocate(ref);
        dbg::print("Error registering service %s:%i: %i", type.c_str(), static_cast<int>(port),
                   static_cast<int>(error));
        return false;
    }
    registrations()[key] = ref;
    return true;
}

void ServiceManager::stopService(const std::string& type, unsigned port) {
    const DnsSdApi* api = dnsSd();
    if (!api) return;
    const auto found = registrations().find(std::make_pair(port, normalizeServiceType(type)));
    if (found == registrations().end()) return;
    DnsSdRef ref = found->second;
    // The entry is erased before its reference is deallocated, so the map never holds a freed
    // reference.
    registrations().erase(found);
    api->refDeallocate(ref);
}

void ServiceManager::stopAllServices() {
    const DnsSdApi* api = dnsSd();
    if (!api) return;
    Registrations all;
    // Swapping empties the shared map first, so it is already clear while the references are
    // released.
    all.swap(registrations());
    for (const auto& entry : all) api->refDeallocate(entry.second);
}

} // namespace net
