#pragma once
// DeviceInformationApplicationAddon: what kind of machine the program runs
// on, for the scripts' `device` module. The model (DEVICE_MAC) and the
// performance class (FASTEST) are fixed; the system version is read once,
// from uname; network connectivity is read from the interface list at every
// call. The process-wide instance is made on first use and never destroyed.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct ifaddrs;

namespace platform {

// The values of the device module's constants.
enum DeviceInformationModel {
    DEVICE_SIMULATOR = 0,
    DEVICE_IPHONE_1G = 1,
    DEVICE_IPHONE_3G = 2,
    DEVICE_IPHONE_3GS = 3,
    DEVICE_IPHONE_4 = 4,
    DEVICE_IPHONE_UNKNOWN = 5,
    DEVICE_IPOD_1G = 6,
    DEVICE_IPOD_2G = 7,
    DEVICE_IPOD_3G = 8,
    DEVICE_IPOD_UNKNOWN = 9,
    DEVICE_IPAD_1G = 10,
    DEVICE_IPAD_UNKNOWN = 11,
    DEVICE_MAC = 12,
    DEVICE_UNKNOWN = 13,
};
enum DevicePerformanceProfile {
    DEVICE_PERFORMANCE_PROFILE_SLOWEST = 1,
    DEVICE_PERFORMANCE_PROFILE_SLOW = 3,
    DEVICE_PERFORMANCE_PROFILE_FAST = 10,
    DEVICE_PERFORMANCE_PROFILE_VERY_FAST = 30,
    DEVICE_PERFORMANCE_PROFILE_FASTEST = 100,
    DEVICE_PERFORMANCE_PROFILE_UNKNOWN = 50,
};
enum DeviceNetworkConnectivity {
    DEVICE_NETWORK_NOT_REACHABLE = 0,
    DEVICE_NETWORK_WIFI = 1,
    DEVICE_NETWORK_WWAN = 2,
};

// One named constant of the device module.
struct DeviceConstant {
    const char* name;
    int value;
};
// The 23 constants in their order: models, performance classes, networks.
extern const DeviceConstant kDeviceConstants[23];

// --- System version -------------------------------------------------------

// A system-version query by four-character selector ('sysv' the packed
// version, 'sys1' major, 'sys2' minor, 'sys3' the third component);
// nothing when the system cannot tell.
using VersionQuery = std::function<std::optional<uint32_t>(uint32_t selector)>;

struct SystemVersion {
    unsigned int major = 0;
    unsigned int minor = 0;
};

// 'sysv' up to 0x103F is read as packed decimal digits (0x1039 is 10.3);
// above it the version is 'sys1'.'sys2', and 'sys3' must answer too. Any
// query that fails gives 0.0.
SystemVersion decodeSystemVersion(const VersionQuery& query);

// The running kernel's version answering those queries: from a release
// text such as "6.1.0-18-amd64" (6, 1, 0); 'sysv' packs the three parts as
// decimal digits when each fits one digit (majors up to 99), else a value
// above 0x103F, so the decoding gives major.minor either way. A release
// without a leading number answers nothing.
VersionQuery kernelVersionQuery(const std::string& release);

// --- Connectivity ---------------------------------------------------------

// Reachability flag bits and the rule that turns them into a
// DeviceNetworkConnectivity: 0 without flags or without Reachable; 1 when a
// connection is not required, or when one is made on traffic or on demand
// without user intervention; else 0.
enum ReachabilityFlag : uint32_t {
    kReachable = 0x2,
    kConnectionRequired = 0x4,
    kConnectionOnTraffic = 0x8,
    kInterventionRequired = 0x10,
    kConnectionOnDemand = 0x20,
};
int connectivityFromFlags(std::optional<uint32_t> flags);

// The flags of an interface list: Reachable when an interface other than a
// loopback is up and running with an IPv4 or IPv6 address.
uint32_t reachabilityFlags(const struct ifaddrs* list);

// The flags of the machine's interfaces now; nothing when the list cannot
// be read.
using ReachabilityProbe = std::function<std::optional<uint32_t>()>;
std::optional<uint32_t> systemReachabilityFlags();

// --- The singleton -------------------------------------------------------

class DeviceInformationApplicationAddon {
public:
    static DeviceInformationApplicationAddon& sharedDeviceInformation();

    // Tests make their own with fixed answers.
    DeviceInformationApplicationAddon(const VersionQuery& version, ReachabilityProbe reachability,
                                      std::string rawModel);

    bool is_iPad() const { return false; }
    bool is_RetinaDisplay() const { return false; }
    bool is_Mac() const { return true; }
    bool isMultitaskingSupported() const { return true; }
    bool isGameCenterSupported() const { return false; }
    unsigned int systemMajorVersion() const { return m_major_version; }
    unsigned int systemMinorVersion() const { return m_minor_version; }
    int deviceModel() const { return m_deviceModel; }
    int devicePerformance() const { return m_devicePerformanceProfile; }
    // DeviceNetworkConnectivity, read now.
    int deviceConnectivity() const;
    // "Unreachable", "WiFi", "WWAN" or "Unknown".
    const char* deviceConnectivityString() const;
    // The machine's hardware name from uname ("x86_64").
    const std::string& rawDeviceModel() const { return m_rawDeviceModel; }

private:
    unsigned int m_major_version = 0;
    unsigned int m_minor_version = 0;
    std::string m_rawDeviceModel;
    int m_deviceModel = DEVICE_MAC;
    int m_devicePerformanceProfile = DEVICE_PERFORMANCE_PROFILE_FASTEST;
    ReachabilityProbe m_reachability;
};

} // namespace platform
