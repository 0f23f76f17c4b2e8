/*
 * Exercises net::Connection against plain loopback sockets driven by test::Peer. The connection's
 * calls return at once, so each test moves it between DISCONNECTED, LISTENING, CONNECTING and
 * CONNECTED by polling update, read or write through pollUntil. Linked and readAvailable cover the
 * common setup of an accepted link and of gathering bytes across several reads. Log output is
 * checked through test::LogLines, which records the debug log only while it is alive, so each one
 * is created before the steps whose lines it must see.
 */
#include "net/Connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "net/LoopbackPeer.h"

namespace {

using net::Connection;
using test::Peer;
using test::pollUntil;

// A connection listening on a free loopback port with `client` connected
// to it and accepted.
struct Linked {
    // Declared before client, so it is built first and destroyed after the client socket has
    // closed.
    Connection connection;
    Peer client;

    // Listening on port 0 lets the system pick a free port, which localPort reports to the client;
    // the listener reaches CONNECTED only through update calls, hence the poll.
    Linked() {
        EXPECT_TRUE(connection.waitForConnection(0));
        EXPECT_TRUE(client.connectTo(connection.localPort()));
        EXPECT_TRUE(pollUntil([&] { connection.update(); },
                              [&] { return connection.state() == Connection::CONNECTED; }));
    }
};

// Gathers at least count bytes in reads of up to 4096 bytes, stopping early when the link leaves
// CONNECTED or pollUntil's default two seconds pass; one read can overshoot count, so callers
// compare the whole result.
std::string readAvailable(Connection& connection, size_t count) {
    std::string bytes;
    pollUntil([] {},
              [&] {
                  char buffer[4096];
                  const int n = connection.read(buffer, static_cast<int>(sizeof buffer));
                  if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
                  // The state is checked after appending, so bytes returned by the same read that
                  // ended the link are still kept.
                  return bytes.size() >= count || connection.state() != Connection::CONNECTED;
              });
    return bytes;
}

// A default-constructed connection has no socket: every call returns zero or does nothing,
// disconnect may run twice in a row, and info stays empty.
TEST(ConnectionTest, NewAndIdleConnectionsIgnoreEveryCall) {
    Connection connection;
    EXPECT_EQ(connection.state(), Connection::DISCONNECTED);
    connection.update();
    connection.disconnect();
    connection.disconnect();
    char buffer[4];
    EXPECT_EQ(connection.read(buffer, 4), 0);
    EXPECT_EQ(connection.write("abcd", 4), 0);
    EXPECT_EQ(connection.state(), Connection::DISCONNECTED);
    EXPECT_EQ(connection.info().name, "");
    EXPECT_EQ(connection.info().ip, 0u);
    EXPECT_EQ(connection.info().port, 0u);
}

// Ports 65536 and 70000 do not fit in 16 bits, and an info lacking either an ip or a port cannot
// be reached; each case must return false and leave the state DISCONNECTED.
TEST(ConnectionTest, RefusedRequestsLeaveItDisconnected) {
    struct Case {
        const char* what;
        std::function<bool(Connection&)> call;
    };
    const Case cases[] = {
        {"listen on port 65536", [](Connection& c) { return c.waitForConnection(65536); }},
        {"listen on port 70000", [](Connection& c) { return c.waitForConnection(70000); }},
        {"connect to no peer", [](Connection& c) { return c.connect(net::ConnectionInfo()); }},
        {"connect to port 0",
         [](Connection& c) {
             net::ConnectionInfo info;
             info.setIpText("127.0.0.1");
             return c.connect(info);
         }},
        {"connect to ip 0",
         [](Connection& c) {
             net::ConnectionInfo info;
             info.port = 80;
             return c.connect(info);
         }},
        {"connect to port 70000",
         [](Connection& c) {
             net::ConnectionInfo info;
             info.setIpText("127.0.0.1");
             info.port = 70000;
             return c.connect(info);
         }},
    };
    // A fresh connection per case keeps one case's outcome from affecting the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection;
        ASSERT_TRUE(connection.waitForConnection(0)); // refused calls also end this
        EXPECT_FALSE(c.call(connection));
        EXPECT_EQ(connection.state(), Connection::DISCONNECTED);
    }
}

// After one accept the connection records the peer in info, with the name set to the dotted
// address, and stops listening.
TEST(ConnectionTest, ListenerAcceptsOnePeerAndRecordsItsAddress) {
    Connection connection;
    ASSERT_TRUE(connection.waitForConnection(0));
    EXPECT_EQ(connection.state(), Connection::LISTENING);
    const unsigned port = connection.localPort();
    ASSERT_NE(port, 0u);
    connection.update(); // nobody yet: still listening
    EXPECT_EQ(connection.state(), Connection::LISTENING);
    EXPECT_EQ(connection.info().name, "");
    // Reading or writing before a peer is there leaves the listener alone.
    char buffer[4];
    EXPECT_EQ(connection.read(buffer, 4), 0);
    EXPECT_EQ(connection.write("abcd", 4), 0);
    EXPECT_EQ(connection.state(), Connection::LISTENING);

    Peer first;
    ASSERT_TRUE(first.connectTo(port));
    ASSERT_TRUE(pollUntil([&] { connection.update(); },
                          [&] { return connection.state() == Connection::CONNECTED; }));
    EXPECT_EQ(connection.info().name, "127.0.0.1");
    EXPECT_EQ(connection.info().ipText(), "127.0.0.1");
    // The recorded port is the peer's own source port, not the listening port.
    EXPECT_EQ(connection.info().port, first.localPort());

    // The listener is gone: a second client is refused.
    Peer second;
    EXPECT_FALSE(second.connectTo(port));
    // A later update must not replace the recorded peer with the refused one.
    connection.update();
    EXPECT_EQ(connection.state(), Connection::CONNECTED);
    EXPECT_EQ(connection.info().port, first.localPort());
}

TEST(ConnectionTest, ListenerBindsTheLoopbackAddressUnlessToldOtherwise) {
    Connection connection;
    ASSERT_TRUE(connection.waitForConnection(0));
    Peer other;
    // 127.0.0.2 reaches this machine too, but not a socket bound to 127.0.0.1.
    EXPECT_FALSE(other.connectTo(connection.localPort(), "127.0.0.2"));

    ASSERT_TRUE(connection.waitForConnection(0, htonl(INADDR_ANY)));
    EXPECT_TRUE(other.connectTo(connection.localPort(), "127.0.0.2"));
}

TEST(ConnectionTest, BytesTravelBothWaysExactly) {
    Linked link;
    // The explicit length of 24 keeps the embedded zero bytes, which the C-string constructor
    // would stop at; the 0xff and 0xfe bytes check that values above 127 pass unchanged.
    const std::string payload("\0\1zero\0bytes\xff\xfe and text\0", 24);
    link.client.sendAll(payload);
    EXPECT_EQ(readAvailable(link.connection, payload.size()), payload);

    char nothing[1];
    // Zero and negative counts read nothing and return 0, as does an empty socket; none of these
    // is taken as the peer closing.
    EXPECT_EQ(link.connection.read(nothing, 0), 0);
    EXPECT_EQ(link.connection.read(nothing, -5), 0);
    EXPECT_EQ(link.connection.read(nothing, 1), 0); // nothing pending
    EXPECT_EQ(link.connection.state(), Connection::CONNECTED);

    // The whole count is written here, since 24 bytes fit easily in the send buffer.
    EXPECT_EQ(link.connection.write(payload.data(), static_cast<int>(payload.size())),
              static_cast<int>(payload.size()));
    EXPECT_EQ(link.client.receive(payload.size()), payload);
}

TEST(ConnectionTest, PeerCloseIsNoticedByUpdateAndByReadAfterTheDataIsRead) {
    // Runs twice: once ending the link through update and once through read, each only after the
    // 10 pending bytes have been consumed.
    for (const bool byRead : {false, true}) {
        SCOPED_TRACE(byRead ? "read" : "update");
        test::LogLines log;
        Linked link;
        link.client.sendAll("last words");
        link.client.close();
        // Waits 20 ms so the close has reached the connection's socket before update looks at it.
        usleep(20000);
        // Unread data keeps the link up until it has been read.
        link.connection.update();
        EXPECT_EQ(link.connection.state(), Connection::CONNECTED);
        EXPECT_EQ(readAvailable(link.connection, 10), "last words");
        if (byRead) {
            char buffer[16];
            // With the buffer empty and the peer closed, read returns 0 and the link moves to
            // DISCONNECTED.
            EXPECT_EQ(link.connection.read(buffer, 16), 0);
        } else {
            link.connection.update();
        }
        EXPECT_EQ(link.connection.state(), Connection::DISCONNECTED);
        // Disconnecting also clears the recorded peer info.
        EXPECT_EQ(link.connection.info().name, "");
        EXPECT_TRUE(log.lines.empty()) << log.lines.front(); // an orderly close is no error
    }
}

// A SIGPIPE from writing to the closed peer would end the test process; the error may surface in
// either send or recv, so either log line is accepted.
TEST(ConnectionTest, WritingToAGonePeerRaisesNoSignalAndDisconnects) {
    test::LogLines log;
    Linked link;
    link.client.close();
    // The first send may still be accepted; the peer's reset fails a later one.
    ASSERT_TRUE(pollUntil([&] { link.connection.write("x", 1); },
                          [&] { return link.connection.state() == Connection::DISCONNECTED; }));
    EXPECT_TRUE(log.contains("Error on send for connected socket: ") ||
                log.contains("Error on recv for connected socket: "));
}

// Writes 64 KiB chunks while the client reads nothing, until the socket buffers fill and a write
// returns less than asked; 10000 rounds bound the loop.
TEST(ConnectionTest, FullSendBufferGivesAShortCountAndStaysConnected) {
    Linked link;
    const std::string chunk(65536, 'z');
    int last = 0;
    size_t total = 0;
    for (int i = 0; i < 10000; ++i) {
        last = link.connection.write(chunk.data(), static_cast<int>(chunk.size()));
        total += static_cast<size_t>(last);
        if (last < static_cast<int>(chunk.size())) break;
    }
    EXPECT_LT(last, static_cast<int>(chunk.size()));
    // Once the buffers are full, a further write returns 0 instead of blocking or failing, and the
    // link stays up.
    EXPECT_EQ(link.connection.write(chunk.data(), static_cast<int>(chunk.size())), 0);
    EXPECT_EQ(link.connection.state(), Connection::CONNECTED);
    // Everything reported as sent arrives.
    EXPECT_EQ(link.client.receive(total).size(), total);
}

// Peer::listenAnywhere provides a real listener; connect leaves the connection CONNECTING and only
// update completes it, so the poll waits for the state to change.
TEST(ConnectionTest, ConnectCompletesAgainstAListener) {
    Peer server;
    const unsigned port = server.listenAnywhere();
    net::ConnectionInfo info;
    info.name = "loopback";
    info.setIpText("127.0.0.1");
    info.port = port;
    Connection connection;
    ASSERT_TRUE(connection.connect(info));
    ASSERT_TRUE(pollUntil([&] { connection.update(); },
                          [&] { return connection.state() != Connection::CONNECTING; }));
    EXPECT_EQ(connection.state(), Connection::CONNECTED);
    EXPECT_EQ(connection.info().name, "loopback");
    EXPECT_EQ(connection.info().port, port);
    // The accept comes after the connection reports CONNECTED, since the handshake finishes
    // against the listen backlog.
    Peer accepted = server.accept();
    ASSERT_TRUE(accepted.valid());
    EXPECT_EQ(connection.write("hello", 5), 5);
    EXPECT_EQ(accepted.receive(5), "hello");

    // Reconnecting to the connection's own peer info (which the disconnect
    // at the start of connect clears) reaches the same peer again.
    ASSERT_TRUE(connection.connect(connection.info()));
    ASSERT_TRUE(pollUntil([&] { connection.update(); },
                          [&] { return connection.state() != Connection::CONNECTING; }));
    EXPECT_EQ(connection.state(), Connection::CONNECTED);
    EXPECT_EQ(connection.info().name, "loopback");
    EXPECT_EQ(connection.info().port, port);
    // The server socket still listens, so the reconnect arrives as a second accepted peer.
    Peer again = server.accept();
    ASSERT_TRUE(again.valid());
    EXPECT_EQ(connection.write("again", 5), 5);
    EXPECT_EQ(again.receive(5), "again");
}

TEST(ConnectionTest, ConnectToAClosedPortEndsDisconnectedNotConnected) {
    test::LogLines log;
    net::ConnectionInfo info;
    info.setIpText("127.0.0.1");
    // closedPort was bound once and released, so nothing listens there.
    info.port = test::closedPort();
    Connection connection;
    // Loopback may refuse at once (false) or on completion; never connected.
    if (connection.connect(info)) {
        ASSERT_TRUE(pollUntil([&] { connection.update(); },
                              [&] { return connection.state() != Connection::CONNECTING; }));
        EXPECT_TRUE(log.contains("Failed to establish connection for connecting socket."));
    }
    EXPECT_EQ(connection.state(), Connection::DISCONNECTED);
    // A failed connect also clears the recorded port.
    EXPECT_EQ(connection.info().port, 0u);
}

TEST(ConnectionTest, BindConflictIsLoggedAndRelistenAfterCloseSucceeds) {
    Connection first;
    ASSERT_TRUE(first.waitForConnection(0));
    const unsigned port = first.localPort();
    {
        // This LogLines collects only during the conflicting bind, so the line it finds comes from
        // second.
        test::LogLines log;
        Connection second;
        EXPECT_FALSE(second.waitForConnection(port));
        EXPECT_EQ(second.state(), Connection::DISCONNECTED);
        EXPECT_TRUE(log.contains("Error binding socket in waitForConnection(): Address already in use"));
    }
    // A finished link leaves the port in TIME_WAIT: listening again works.
    Peer client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(pollUntil([&] { first.update(); },
                          [&] { return first.state() == Connection::CONNECTED; }));
    // Disconnecting after a real exchange leaves the port in TIME_WAIT on this side; the next bind
    // to the same port must still succeed.
    first.disconnect();
    Connection again;
    EXPECT_TRUE(again.waitForConnection(port));
    EXPECT_EQ(again.localPort(), port);
}

TEST(ConnectionTest, DisconnectDrainsABoundedAmountFromAPeerThatKeepsSending) {
    Linked link;
    std::atomic<bool> stop{false};
    // A thread floods the connection with 64 KiB sends until told to stop, so input is still
    // arriving while disconnect runs.
    std::thread sender([&] {
        const std::string chunk(65536, 's');
        while (!stop) {
            // MSG_NOSIGNAL keeps the sender from raising SIGPIPE once the link is closed; a
            // failing send also ends the loop.
            if (::send(link.client.fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
        }
    });
    usleep(50000); // let the receive buffer fill
    const auto start = std::chrono::steady_clock::now();
    link.connection.disconnect();
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    sender.join();
    EXPECT_EQ(link.connection.state(), Connection::DISCONNECTED);
    // An unbounded drain never returns while the peer sends; a bounded one
    // reads at most 64 KiB.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
}

// Random chunk sizes both ways, a peer that reads partially and closes at a
// random moment: every byte arrives once, in order, and the link ends only
// after the peer's close.
TEST(ConnectionTest, RandomChunksArriveInOrderUntilThePeerCloses) {
    // Twelve fixed seeds give reproducible runs, and SCOPED_TRACE names the failing one.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Linked link;
        link.client.setNonBlocking();
        // The stream is 200000 to 299999 random bytes; for example, below(100000) returning 50000
        // gives 250000 bytes.
        std::string stream(200000 + below(100000), '\0');
        for (char& c : stream) c = static_cast<char>(random());

        // Connection -> peer: writes of random size, peer reads partially.
        size_t sent = 0;
        std::string atPeer;
        // closeAfter is 5 to 44, so even seeds stop the exchange at round 100 to 880, while odd
        // seeds keep going until the whole stream has arrived.
        const int closeAfter = below(40) + 5; // rounds until the peer closes
        for (int round = 0; round < 100000 && atPeer.size() < stream.size(); ++round) {
            if (sent < stream.size()) {
                // Each write asks for 1 to 70000 bytes but never more than remain; write may
                // accept fewer, and sent advances only by what it reports.
                const int want = std::min<int>(1 + below(70000), static_cast<int>(stream.size() - sent));
                sent += static_cast<size_t>(link.connection.write(stream.data() + sent, want));
            }
            char buffer[50000];
            // The non-blocking recv of 1 to 49999 bytes returns -1 when nothing is waiting, and
            // that result is skipped.
            const ssize_t got = ::recv(link.client.fd(), buffer, 1 + below(49999), 0);
            if (got > 0) atPeer.append(buffer, static_cast<size_t>(got));
            if (round == closeAfter * 20 && seed % 2 == 0) break; // even seeds close early
        }
        // Whatever arrived must be an exact prefix of the stream and no longer than what write
        // reported as sent.
        EXPECT_EQ(atPeer, stream.substr(0, atPeer.size()));
        EXPECT_LE(atPeer.size(), sent);

        // Peer -> connection, then the peer's close.
        std::string back(50000 + below(50000), '\0');
        for (char& c : back) c = static_cast<char>(random());
        // 50000 to 99999 bytes are sent and the socket closed right after, so the connection sees
        // the data followed by the end of the stream.
        link.client.sendAll(back);
        link.client.close();
        std::string received;
        ASSERT_TRUE(pollUntil([] {},
                              [&] {
                                  std::string buffer(1 + below(9000), '\0');
                                  const int n = link.connection.read(buffer.data(),
                                                                     static_cast<int>(buffer.size()));
                                  // read returns 0 on an empty buffer, so nothing is appended
                                  // then; the state check above requires the link to stay up until
                                  // all of back has been read.
                                  received.append(buffer.data(), static_cast<size_t>(n));
                                  if (received.size() < back.size()) {
                                      EXPECT_EQ(link.connection.state(), Connection::CONNECTED);
                                  }
                                  return link.connection.state() == Connection::DISCONNECTED;
                              },
                              5000));
        EXPECT_EQ(received, back);
    }
}

} // namespace
