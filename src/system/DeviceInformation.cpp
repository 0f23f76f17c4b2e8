/*
 * Answers the device module's questions about the machine: fixed model and performance values, a
 * system version decoded once at construction, and connectivity probed on each call. The version
 * comes through a query function keyed by four-character selectors. The shared instance builds
 * that query from uname's release text, so decodeSystemVersion reads kernel numbers the same way
 * it would read any other source. Connectivity turns the interface list into reachability flags,
 * and the flags into a network constant. Both functions are passed to the constructor, so tests
 * can supply fixed answers.
 */
#include "system/DeviceInformation.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cctype>
#include <utility>

namespace platform {

// Scripts see these names and order as the module's constants: 14 models, 6 performance classes
// and 3 networks make 23.
const DeviceConstant kDeviceConstants[23] = {
    {"DEVICE_SIMULATOR", DEVICE_SIMULATOR},
    {"DEVICE_IPHONE_1G", DEVICE_IPHONE_1G},
    {"DEVICE_IPHONE_3G", DEVICE_IPHONE_3G},
    {"DEVICE_IPHONE_3GS", DEVICE_IPHONE_3GS},
    {"DEVICE_IPHONE_4", DEVICE_IPHONE_4},
    {"DEVICE_IPHONE_UNKNOWN", DEVICE_IPHONE_UNKNOWN},
    {"DEVICE_IPOD_1G", DEVICE_IPOD_1G},
    {"DEVICE_IPOD_2G", DEVICE_IPOD_2G},
    {"DEVICE_IPOD_3G", DEVICE_IPOD_3G},
    {"DEVICE_IPOD_UNKNOWN", DEVICE_IPOD_UNKNOWN},
    {"DEVICE_IPAD_1G", DEVICE_IPAD_1G},
    {"DEVICE_IPAD_UNKNOWN", DEVICE_IPAD_UNKNOWN},
    {"DEVICE_MAC", DEVICE_MAC},
    {"DEVICE_UNKNOWN", DEVICE_UNKNOWN},
    {"DEVICE_PERFORMANCE_PROFILE_SLOWEST", DEVICE_PERFORMANCE_PROFILE_SLOWEST},
    {"DEVICE_PERFORMANCE_PROFILE_SLOW", DEVICE_PERFORMANCE_PROFILE_SLOW},
    {"DEVICE_PERFORMANCE_PROFILE_FAST", DEVICE_PERFORMANCE_PROFILE_FAST},
    {"DEVICE_PERFORMANCE_PROFILE_VERY_FAST", DEVICE_PERFORMANCE_PROFILE_VERY_FAST},
    {"DEVICE_PERFORMANCE_PROFILE_FASTEST", DEVICE_PERFORMANCE_PROFILE_FASTEST},
    {"DEVICE_PERFORMANCE_PROFILE_UNKNOWN", DEVICE_PERFORMANCE_PROFILE_UNKNOWN},
    {"DEVICE_NETWORK_NOT_REACHABLE", DEVICE_NETWORK_NOT_REACHABLE},
    {"DEVICE_NETWORK_WIFI", DEVICE_NETWORK_WIFI},
    {"DEVICE_NETWORK_WWAN", DEVICE_NETWORK_WWAN},
};

namespace {

// Packs four characters big-endian into one number, with the first character in the top byte.
constexpr uint32_t selector(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// The decimal number at `p` (at most 9 digits), advancing `p`; nothing when
// no digit is there.
std::optional<uint32_t> number(const char*& p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    uint32_t value = 0;
    // Digits past the ninth are consumed but ignored, so the value always fits in 32 bits
    // (999999999 < 2^32) and p ends after the whole number.
    for (int digits = 0; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (++digits <= 9) value = value * 10 + static_cast<uint32_t>(*p - '0');
    return value;
}

} // namespace

SystemVersion decodeSystemVersion(const VersionQuery& query) {
    SystemVersion version;
    // An empty query, as when uname fails, leaves the version at 0.0.
    if (!query) return version;
    const auto packed = query(selector("sysv"));
    if (!packed) return version;
    const uint32_t v = *packed;
    // In the packed form 0x1039 gives major 1*10+0 = 10 and minor 3; the low nibble, the third
    // part, is dropped.
    if (v <= 0x103F) {
        version.major = ((v >> 12) & 0xF) * 10 + ((v >> 8) & 0xF);
        version.minor = (v >> 4) & 0xF;
        return version;
    }
    // All three queries must answer, though only major and minor are kept.
    const auto major = query(selector("sys1"));
    const auto minor = query(selector("sys2"));
    const auto third = query(selector("sys3"));
    if (major && minor && third) {
        version.major = *major;
        version.minor = *minor;
    }
    return version;
}

VersionQuery kernelVersionQuery(const std::string& release) {
    const char* p = release.c_str();
    uint32_t parts[3] = {0, 0, 0};
    const auto first = number(p);
    // A release with no leading digit answers nothing to every selector, so the version decodes as
    // 0.0.
    if (!first) return [](uint32_t) { return std::optional<uint32_t>(); };
    parts[0] = *first;
    // At most two more parts follow dots: "6.1" leaves the third part 0, and "6.x" keeps only 6.
    for (int i = 1; i < 3 && *p == '.'; ++i) {
        ++p;
        if (auto n = number(p))
            parts[i] = *n;
        else
            break;
    }
    return [parts](uint32_t which) -> std::optional<uint32_t> {
        if (which == selector("sys1")) return parts[0];
        if (which == selector("sys2")) return parts[1];
        if (which == selector("sys3")) return parts[2];
        if (which != selector("sysv")) return std::nullopt;
        // Puts one decimal digit in each nibble: 6.1.0 packs to 0x0610 and decodes directly.
        // 11.0.0 would pack to 0x1100, which is above 0x103F, so it falls through to 0x1099.
        if (parts[0] <= 99 && parts[1] <= 9 && parts[2] <= 9) {
            const uint32_t packed = (parts[0] / 10) << 12 | (parts[0] % 10) << 8 | parts[1] << 4 |
                                    parts[2];
            if (packed <= 0x103F) return packed;
        }
        return 0x1099; // above the packed range: read sys1 and sys2
    };
}

int connectivityFromFlags(std::optional<uint32_t> flags) {
    if (!flags) return DEVICE_NETWORK_NOT_REACHABLE;
    const uint32_t f = *flags;
    if (!(f & kReachable)) return DEVICE_NETWORK_NOT_REACHABLE;
    if (!(f & kConnectionRequired)) return DEVICE_NETWORK_WIFI;
    // A connection that must be set up counts as WiFi only when it starts by itself, on traffic or
    // on demand, without the user; WWAN never comes from this function.
    if ((f & (kConnectionOnTraffic | kConnectionOnDemand)) && !(f & kInterventionRequired))
        return DEVICE_NETWORK_WIFI;
    return DEVICE_NETWORK_NOT_REACHABLE;
}

uint32_t reachabilityFlags(const struct ifaddrs* list) {
    for (const struct ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned int up = IFF_UP | IFF_RUNNING;
        // The first interface that is up, running, not a loopback and has an IP address is enough.
        if ((i->ifa_flags & up) == up && !(i->ifa_flags & IFF_LOOPBACK)) return kReachable;
    }
    return 0;
}

std::optional<uint32_t> systemReachabilityFlags() {
    struct ifaddrs* list = nullptr;
    // The list is freed only after its flags have been read.
    if (getifaddrs(&list) != 0) return std::nullopt;
    const uint32_t flags = reachabilityFlags(list);
    freeifaddrs(list);
    return flags;
}

DeviceInformationApplicationAddon& DeviceInformationApplicationAddon::sharedDeviceInformation() {
    // Never destroyed: scripts may ask until the very end of the process.
    static auto* shared = [] {
        struct utsname names {};
        // If uname fails, the version query is empty, giving 0.0, and the raw model is empty.
        const bool named = uname(&names) == 0;
        return new DeviceInformationApplicationAddon(
            named ? kernelVersionQuery(names.release) : VersionQuery(), &systemReachabilityFlags,
            named ? names.machine : "");
    }();
    return *shared;
}

DeviceInformationApplicationAddon::DeviceInformationApplicationAddon(const VersionQuery& version,
                                                                     ReachabilityProbe reachability,
                                                                     std::string rawModel)
    : m_rawDeviceModel(std::move(rawModel)), m_reachability(std::move(reachability)) {
    // The version is decoded once here, so changes to the running system later are not seen.
    const SystemVersion v = decodeSystemVersion(version);
    m_major_version = v.major;
    m_minor_version = v.minor;
}

int DeviceInformationApplicationAddon::deviceConnectivity() const {
    // Without a probe, the device counts as unreachable.
    return connectivityFromFlags(m_reachability ? m_reachability() : std::nullopt);
}

const char* DeviceInformationApplicationAddon::deviceConnectivityString() const {
    switch (deviceConnectivity()) {
    case DEVICE_NETWORK_NOT_REACHABLE: return "Unreachable";
    case DEVICE_NETWORK_WIFI: return "WiFi";
    case DEVICE_NETWORK_WWAN: return "WWAN";
    // Any value outside the three network constants maps to "Unknown".
    default: return "Unknown";
    }
}

} // namespace platform
