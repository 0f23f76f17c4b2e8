/*
 * Tests the device information code: the system version decoded from a query answering
 * four-character selectors, the rule turning reachability flags into a connectivity level, the
 * scan of an interface list for a usable address, and the fixed answers and constant table of the
 * application addon. Most tests walk a table of cases and print a description or the flags on
 * failure. The last one forks a child into a network namespace of its own and reads its verdict
 * through a pipe.
 */
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "system/DeviceInformation.h"

using namespace platform;

namespace {

// Packs the first four bytes of `s` big-endian, the first character highest, so `s` must hold at
// least four bytes.
uint32_t sel(const char* s) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// The table is copied into the lambda and scanned linearly; a selector missing from it gives no
// value, which the decoder treats as a failed query.
VersionQuery answers(std::map<std::string, uint32_t> table) {
    return [table](uint32_t which) -> std::optional<uint32_t> {
        for (const auto& [name, value] : table)
            if (sel(name.c_str()) == which) return value;
        return std::nullopt;
    };
}

} // namespace

TEST(DeviceInformation, SystemVersionDecoding) {
    struct Case {
        const char* what;
        VersionQuery query;
        unsigned major, minor;
    } cases[] = {
        {"10.6.8 goes through sys1 and sys2",
         answers({{"sysv", 0x1068}, {"sys1", 10}, {"sys2", 6}, {"sys3", 8}}), 10, 6},
        {"packed 10.3.9", answers({{"sysv", 0x1039}}), 10, 3},
        {"packed up to 0x103F", answers({{"sysv", 0x103F}}), 10, 3},
        {"sysv fails", answers({}), 0, 0},
        {"sys3 fails", answers({{"sysv", 0x1068}, {"sys1", 10}, {"sys2", 6}}), 0, 0},
        {"no query", VersionQuery(), 0, 0},
        {"kernel 6.1.0-18-amd64", kernelVersionQuery("6.1.0-18-amd64"), 6, 1},
        {"kernel 5.15.0", kernelVersionQuery("5.15.0-91-generic"), 5, 15},
        {"kernel 10.4", kernelVersionQuery("10.4"), 10, 4},
        {"kernel 4", kernelVersionQuery("4"), 4, 0},
        {"kernel 123.45.67", kernelVersionQuery("123.45.67"), 123, 45},
        {"kernel garbage", kernelVersionQuery("linux"), 0, 0},
    };
    // A packed sysv alone gives major and minor (0x1039 and 0x103F both give 10.3); otherwise
    // losing sys3 gives 0.0, as a failing sysv or an empty query does. A kernel string gives its
    // first two numbers, a missing minor is 0, and a non-numeric string gives 0.0.
    for (const Case& c : cases) {
        const SystemVersion v = decodeSystemVersion(c.query);
        EXPECT_EQ(v.major, c.major) << c.what;
        EXPECT_EQ(v.minor, c.minor) << c.what;
    }
}

TEST(DeviceInformation, ConnectivityFlagRule) {
    struct Case {
        std::optional<uint32_t> flags;
        int expected;
    } cases[] = {
        {std::nullopt, 0},
        {0, 0},
        {kConnectionRequired | kConnectionOnDemand, 0},
        {kReachable, 1},
        {kReachable | kInterventionRequired, 1},
        {kReachable | kConnectionRequired, 0},
        {kReachable | kConnectionRequired | kConnectionOnTraffic, 1},
        {kReachable | kConnectionRequired | kConnectionOnDemand, 1},
        {kReachable | kConnectionRequired | kConnectionOnDemand | kInterventionRequired, 0},
    };
    // Reachable but needing a connection gives 0 unless it connects on traffic or on demand, and
    // on demand with intervention required gives 0 again; 999 only marks absent flags in the
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(connectivityFromFlags(c.flags), c.expected) << (c.flags ? *c.flags : 999u);
}

TEST(DeviceInformation, OnlyARunningNonLoopbackAddressIsReachable) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    sockaddr link{};
    link.sa_family = AF_PACKET;
    const unsigned upRunning = IFF_UP | IFF_RUNNING;
    auto entry = [](const char* name, unsigned flags, sockaddr* addr) {
        ifaddrs e{};
        e.ifa_name = const_cast<char*>(name);
        e.ifa_flags = flags;
        e.ifa_addr = addr;
        return e;
    };
    ifaddrs lo = entry("lo", upRunning | IFF_LOOPBACK, reinterpret_cast<sockaddr*>(&v4));
    ifaddrs down = entry("eth0", IFF_UP, reinterpret_cast<sockaddr*>(&v4));
    ifaddrs packet = entry("eth0", upRunning, &link);
    ifaddrs noAddr = entry("eth1", upRunning, nullptr);
    // Linked by hand: a running loopback, an interface up but not running, a packet-family address
    // and a running interface with no address, all of which the scan must pass over.
    lo.ifa_next = &down;
    down.ifa_next = &packet;
    packet.ifa_next = &noAddr;
    EXPECT_EQ(reachabilityFlags(&lo), 0u);
    ifaddrs wifi6 = entry("wlan0", upRunning, reinterpret_cast<sockaddr*>(&v6));
    noAddr.ifa_next = &wifi6;
    EXPECT_EQ(reachabilityFlags(&lo), uint32_t(kReachable));
    EXPECT_EQ(reachabilityFlags(nullptr), 0u);
}

TEST(DeviceInformation, FixedAnswersAndConstants) {
    DeviceInformationApplicationAddon d(answers({{"sysv", 0x1039}}),
                                        [] { return std::optional<uint32_t>(kReachable); },
                                        "x86_64");
    EXPECT_EQ(d.deviceModel(), DEVICE_MAC);
    EXPECT_EQ(d.devicePerformance(), DEVICE_PERFORMANCE_PROFILE_FASTEST);
    EXPECT_TRUE(d.is_Mac());
    EXPECT_TRUE(d.isMultitaskingSupported());
    EXPECT_FALSE(d.is_iPad() || d.is_RetinaDisplay() || d.isGameCenterSupported());
    EXPECT_EQ(d.systemMajorVersion(), 10u);
    EXPECT_EQ(d.systemMinorVersion(), 3u);
    EXPECT_EQ(d.deviceConnectivity(), DEVICE_NETWORK_WIFI);
    EXPECT_STREQ(d.deviceConnectivityString(), "WiFi");
    DeviceInformationApplicationAddon offline(VersionQuery(), nullptr, "");
    EXPECT_STREQ(offline.deviceConnectivityString(), "Unreachable");

    // 23 constants: 14 models 0..13, the performance classes, the networks.
    ASSERT_EQ(std::size(kDeviceConstants), 23u);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(kDeviceConstants[i].value, i);
    EXPECT_STREQ(kDeviceConstants[12].name, "DEVICE_MAC");
    const int performance[] = {1, 3, 10, 30, 100, 50};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(kDeviceConstants[14 + i].value, performance[i]);
    EXPECT_STREQ(kDeviceConstants[19].name, "DEVICE_PERFORMANCE_PROFILE_UNKNOWN");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kDeviceConstants[20 + i].value, i);
    EXPECT_STREQ(kDeviceConstants[22].name, "DEVICE_NETWORK_WWAN");
}

// In a network namespace of its own only a loopback interface exists.
TEST(DeviceInformation, NoNetworkGivesNotReachable) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child unshares only its own network namespace and answers with one byte, 'u' when
    // refused or the level as a digit; _exit keeps it from running the exit handlers it inherited.
    if (child == 0) {
        close(pipeFds[0]);
        char result = 'u'; // unshare refused
        if (unshare(CLONE_NEWNET) == 0)
            result = static_cast<char>('0' + connectivityFromFlags(systemReachabilityFlags()));
        (void)!write(pipeFds[1], &result, 1);
        _exit(0);
    }
    // With the parent's write end closed, a child dying before it writes gives end of file,
    // leaving result at 0 so the test fails rather than hangs.
    close(pipeFds[1]);
    char result = 0;
    (void)!read(pipeFds[0], &result, 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (result == 'u') GTEST_SKIP() << "unshare(CLONE_NEWNET) is not permitted here";
    EXPECT_EQ(result, '0');
}
