/*
 * Checks net::lookupHost and net::getLocalName against this machine's resolver, and
 * ConnectionInfo's conversion between dotted text and its stored address.
 */
#include "net/HostLookup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "net/LoopbackPeer.h"

namespace {

TEST(HostLookupTest, LoopbackNameGivesTheLoopbackAddress) {
    // Both port 0 and an ordinary port are copied into the result unchanged.
    for (const unsigned port : {0u, 8080u}) {
        const net::ConnectionInfo info = net::lookupHost("localhost", port);
        EXPECT_EQ(info.name, "localhost");
        EXPECT_EQ(info.ipText(), "127.0.0.1");
        EXPECT_EQ(info.port, port);
    }
    // A dotted address resolves to itself, without needing a name entry.
    const net::ConnectionInfo dotted = net::lookupHost("127.0.0.2", 1);
    EXPECT_EQ(dotted.ipText(), "127.0.0.2");
}

TEST(HostLookupTest, FailuresGiveTheDefaultInfoAndALogLine) {
    test::LogLines log;
    // 70000 does not fit a 16-bit port, so the lookup fails and returns a default info.
    const net::ConnectionInfo info = net::lookupHost("localhost", 70000);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.ip, 0u);
    EXPECT_TRUE(log.contains("Error retrieving address info for localhost"));
}

TEST(HostLookupTest, LocalNameIsTheMachinesHostName) {
    char expected[256] = {};
    // Leaving the last byte unused keeps the buffer zero-terminated even when the name fills it.
    gethostname(expected, sizeof expected - 1);
    EXPECT_STREQ(net::getLocalName(), expected);
}

TEST(ConnectionInfoTest, DottedTextRoundTripsAndBadTextStoresNoAddress) {
    const struct {
        std::string text;
        const char* stored;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"}, {"10.77.0.2", "10.77.0.2"}, {"255.255.255.255", "255.255.255.255"},
        {"", "0.0.0.0"}, {"localhost", "0.0.0.0"}, {"1.2.3", "0.0.0.0"}, {"256.1.1.1", "0.0.0.0"},
        {"1.2.3.4 ", "0.0.0.0"}, {std::string("1.2.3.4\0junk", 12), "0.0.0.0"},
    };
    // Text with a trailing space or an embedded zero byte is rejected whole rather than parsed up
    // to that point.
    for (const auto& c : cases) {
        net::ConnectionInfo info;
        // Starting from a nonzero ip shows that bad text resets the address to zero instead of
        // keeping the old value.
        info.ip = 12345;
        info.setIpText(c.text);
        EXPECT_EQ(info.ipText(), c.stored) << c.text;
    }
}

} // namespace
