// Runs only inside the private namespaces tests/net/avahi-round-trip.sh
// sets up (with avahi-daemon and a system bus there); skipped elsewhere.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <string>

#include "net/Connection.h"
#include "net/DnsSdApi.h"
#include "net/LoopbackPeer.h"
#include "net/ServiceFinder.h"
#include "net/ServiceManager.h"

namespace {

using net::Connection;

// The address of the namespace's own virtual link, or "" outside.
std::string namespaceAddress() {
    const char* address = std::getenv("ZV_AVAHI_NAMESPACE");
    return address ? address : "";
}

TEST(AvahiRoundTripTest, AdvertisedServiceIsFoundResolvedAndConnectedTo) {
    const std::string address = namespaceAddress();
    if (address.empty())
        GTEST_SKIP() << "runs inside the namespaces of tests/net/avahi-round-trip.sh";
    ASSERT_NE(net::dnsSd(), nullptr) << "Avahi's DNS-SD compatibility library is missing";

    // The listener opts in to every address: resolving gives the link's.
    Connection server;
    ASSERT_TRUE(server.waitForConnection(0, htonl(INADDR_ANY)));
    const unsigned port = server.localPort();
    ASSERT_TRUE(net::ServiceManager::startService("zvtest", port));

    net::ServiceSearch found;
    bool seen = false;
    net::ServiceFinder finder;
    ASSERT_TRUE(finder.find(
        [&](net::ServiceSearch& search) {
            found = search;
            seen = true;
        },
        "zvtest", "", 15.0));
    test::pollUntil([&] { finder.update(); }, [&] { return seen; }, 15000);
    ASSERT_TRUE(seen) << "the browse found nothing";
    EXPECT_EQ(found.type, "_zvtest._tcp.");

    const net::ConnectionInfo info = net::ServiceFinder::resolve(found, 5.0);
    EXPECT_EQ(info.ipText(), address);
    EXPECT_EQ(info.port, port);
    EXPECT_EQ(info.name, found.name);

    Connection client;
    ASSERT_TRUE(client.connect(info));
    ASSERT_TRUE(test::pollUntil(
        [&] {
            client.update();
            server.update();
        },
        [&] { return client.state() == Connection::CONNECTED && server.state() == Connection::CONNECTED; }));
    EXPECT_EQ(client.write("hello", 5), 5);
    char buffer[8] = {};
    ASSERT_TRUE(test::pollUntil([] {}, [&] { return server.read(buffer, 5) == 5; }));
    EXPECT_EQ(std::string(buffer, 5), "hello");

    net::ServiceManager::stopAllServices();
}

// A listener that did not opt in is not reachable on the machine's other
// addresses.
TEST(AvahiRoundTripTest, DefaultListenerIsNotReachableOnANetworkAddress) {
    const std::string address = namespaceAddress();
    if (address.empty())
        GTEST_SKIP() << "runs inside the namespaces of tests/net/avahi-round-trip.sh";
    Connection listener;
    ASSERT_TRUE(listener.waitForConnection(0));
    test::Peer outsider;
    EXPECT_FALSE(outsider.connectTo(listener.localPort(), address.c_str()));
    EXPECT_TRUE(outsider.connectTo(listener.localPort(), "127.0.0.1"));
}

} // namespace
