#pragma once
// One polled, non-blocking TCP link: it either waits for one peer on a local
// port or connects to one peer. The owner calls update() regularly (each
// frame) to accept, to finish connecting and to notice that the peer has
// gone; read() and write() move raw bytes without framing. Nothing here
// blocks and nothing throws: failures leave the connection DISCONNECTED and
// are reported through the debug log and a false or zero result.
//
// Safety rules of this build:
// - A listener binds the loopback address unless the caller names another
//   address explicitly (a remote debugger can run code in the game).
// - A connect that fails is never reported as connected (SO_ERROR decides).
// - Ports above 65535 are refused; connect() to ip 0 or port 0 (no peer) is
//   refused.
// - disconnect() discards at most kDrainLimit pending bytes before closing,
//   so a peer that keeps sending cannot hold the caller.
// - Sockets are close-on-exec; writing to a peer that has gone raises no
//   signal.

#include <cstddef>
#include <cstdint>

#include "net/ConnectionInfo.h"

namespace net {

class Connection {
public:
    enum State { DISCONNECTED = 0, LISTENING = 1, CONNECTING = 2, CONNECTED = 3 };

    // At most this many pending bytes are read and discarded by disconnect().
    static constexpr size_t kDrainLimit = 64 * 1024;

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts listening on the loopback address and `port` (0: a free port
    // the system picks; see localPort()). True on success.
    bool waitForConnection(unsigned port);
    // The same on an explicit local IPv4 address (network byte order);
    // INADDR_ANY accepts peers from every network the machine is on.
    bool waitForConnection(unsigned port, uint32_t bindAddress);
    // Starts connecting to info.ip:info.port; true while the attempt is
    // under way (update() finishes it).
    bool connect(const ConnectionInfo& info);
    // Advances the state machine: accepts the one peer, completes a
    // connect, notices an orderly close by the peer. One system call.
    void update();
    // Up to `size` bytes into `buffer`: the count read; 0 when nothing is
    // available, on error, or when the peer has closed (then DISCONNECTED).
    int read(void* buffer, int size);
    // Sends up to `length` bytes once: the count accepted by the system,
    // which may be short; 0 when nothing could be sent or on error.
    int write(const void* data, int length);
    // Closes everything and returns to DISCONNECTED. Safe in any state.
    void disconnect();

    const ConnectionInfo& info() const { return m_info; }
    int state() const { return m_state; }
    // The local port of the socket (a listener's port), 0 when there is none.
    unsigned localPort() const;

private:
    // Creates a non-blocking, close-on-exec TCP socket with address reuse;
    // `where` names the caller in the log lines. -1 on failure.
    int openSocket(const char* where);

    ConnectionInfo m_info;
    int m_fd = -1;
    int m_state = DISCONNECTED;
};

} // namespace net
