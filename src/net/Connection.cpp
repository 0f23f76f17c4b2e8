/*
 * Implements the polled TCP link on POSIX sockets. waitForConnection and connect open a
 * non-blocking socket through openSocket and set LISTENING or CONNECTING; the owner's repeated
 * update() calls then reach CONNECTED by accepting the single peer or by checking the socket's
 * pending error. read and write act only in CONNECTED. Every hard failure or orderly close goes
 * through disconnect, which drains a bounded amount of input, closes the descriptor and clears the
 * peer info. m_fd is -1 whenever the state is DISCONNECTED.
 */
#include "net/Connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/DebugLog.h"
#include "net/NetError.h"

namespace net {

namespace {

// htons keeps only 16 bits, so a larger port would wrap (65536 would become 0); the callers refuse
// it before it gets here.
constexpr unsigned kMaxPort = 65535;

// A failure that only means "not yet": the call may succeed later.
bool isSoft(int code) {
    // EINPROGRESS is how a non-blocking connect says it is under way, and EINTR means the call was
    // interrupted before it finished.
    return code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS || code == EINTR;
}

const char* errorText(int code) { return errorString(code).c_str(); }

// `ip` is taken as already in network byte order; only the port is converted.
sockaddr_in makeAddress(uint32_t ip, unsigned port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ip;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

} // namespace

Connection::~Connection() { disconnect(); }

int Connection::openSocket(const char* where) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        dbg::print("Error creating socket in %s(): %s", where, errorText(lastError()));
        return -1;
    }
    int on = 1;
    // On failure the new socket is closed here, so no descriptor leaks out of a -1 result.
    if (::ioctl(fd, FIONBIO, &on) != 0) {
        const int code = lastError();
        ::close(fd);
        dbg::print("Error enabling non-blocking mode on socket in %s(): %s", where, errorText(code));
        return -1;
    }
    // A failed SO_REUSEADDR is only logged and the socket is still used; without it, rebinding a
    // recently closed port may fail.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        dbg::print("Error enabling address reuse on socket in %s(): %s", where,
                   errorText(lastError()));
    return fd;
}

bool Connection::waitForConnection(unsigned port) {
    return waitForConnection(port, htonl(INADDR_LOOPBACK));
}

bool Connection::waitForConnection(unsigned port, uint32_t bindAddress) {
    // Any earlier socket, listening or connected, is closed before the new one opens.
    disconnect();
    if (port > kMaxPort) {
        dbg::print("Error binding socket in waitForConnection(): port %u out of range", port);
        return false;
    }
    const int fd = openSocket("waitForConnection");
    if (fd < 0) return false;
    const sockaddr_in address = makeAddress(bindAddress, port);
    // A port of 0 lets the system choose one; localPort() reads it back afterwards.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int code = lastError();
        ::close(fd);
        dbg::print("Error binding socket in waitForConnection(): %s", errorText(code));
        return false;
    }
    // A backlog of 1 is enough because only one peer is ever accepted.
    if (::listen(fd, 1) != 0) {
        dbg::print("Error listening on socket in waitForConnection(): %s", errorText(lastError()));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_state = LISTENING;
    return true;
}

bool Connection::connect(const ConnectionInfo& target) {
    // The target may be this connection's own info (a script reconnecting
    // to its last peer), which disconnect() clears: copy it first.
    const ConnectionInfo info = target;
    // After this, m_info is empty, which is why the target was copied above.
    disconnect();
    if (info.ip == 0 || info.port == 0 || info.port > kMaxPort) {
        dbg::print("Error connecting socket in connect(): no peer at %s:%u", info.ipText().c_str(),
                   info.port);
        return false;
    }
    const int fd = openSocket("connect");
    if (fd < 0) return false;
    const sockaddr_in address = makeAddress(info.ip, info.port);
    // A non-blocking connect usually returns -1 with EINPROGRESS; that and the other soft codes
    // count as an attempt under way, which update() completes.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        !isSoft(lastError())) {
        const int code = lastError();
        ::close(fd);
        dbg::print("Error connecting socket in connect(): %s", errorText(code));
        return false;
    }
    m_fd = fd;
    m_info = info;
    m_state = CONNECTING;
    return true;
}

void Connection::update() {
    switch (m_state) {
    case LISTENING: {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // Accepted sockets do not inherit the listener's non-blocking mode
        // here: ask for it (and close-on-exec) explicitly.
        const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int code = lastError();
            // ECONNABORTED means a peer left before it was accepted; the listener keeps waiting.
            if (isSoft(code) || code == ECONNABORTED) return;
            disconnect();
            dbg::print("Error on accept for listening socket: %s", errorText(code));
            return;
        }
        ::close(m_fd); // one peer per waitForConnection
        m_fd = fd;
        m_info.ip = peer.sin_addr.s_addr;
        m_info.port = ntohs(peer.sin_port);
        m_info.name = m_info.ipText();
        m_state = CONNECTED;
        return;
    }
    case CONNECTING: {
        pollfd entry{m_fd, POLLOUT, 0};
        // A timeout of 0 makes poll only check, never wait.
        const int ready = ::poll(&entry, 1, 0);
        if (ready < 0) {
            const int code = lastError();
            if (code == EINTR) return;
            disconnect();
            dbg::print("Error on select for connecting socket: %s", errorText(code));
            return;
        }
        // Not writable yet: the connect is still under way, so the state stays CONNECTING.
        if (ready == 0) return;
        // A refused connect shows as writable: the socket's pending error
        // decides whether it succeeded.
        int pending = 0;
        socklen_t size = sizeof pending;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0 || pending != 0 ||
            (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            disconnect();
            dbg::print("Failed to establish connection for connecting socket.");
            return;
        }
        m_state = CONNECTED;
        return;
    }
    case CONNECTED: {
        char byte;
        // MSG_PEEK leaves the byte for read(); a result of 0 is the peer's orderly close.
        const ssize_t got = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got == 0) {
            disconnect();
        } else if (got < 0) {
            const int code = lastError();
            if (isSoft(code)) return;
            disconnect();
            dbg::print("Error on recv for connected socket: %s", errorText(code));
        }
        return;
    }
    default:
        return;
    }
}

int Connection::read(void* buffer, int size) {
    // Only a connected socket has bytes to read; a listener or a socket
    // still connecting is left alone.
    if (m_fd < 0 || m_state != CONNECTED || size <= 0 || !buffer) return 0;
    // A result of 0 from recv is the peer's orderly close, so the link is torn down and 0
    // returned.
    const ssize_t got = ::recv(m_fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (got > 0) return static_cast<int>(got);
    if (got == 0) {
        disconnect();
        return 0;
    }
    const int code = lastError();
    if (isSoft(code)) return 0;
    disconnect();
    dbg::print("Error on recv for connected socket: %s", errorText(code));
    return 0;
}

int Connection::write(const void* data, int length) {
    if (m_fd < 0 || m_state != CONNECTED || length <= 0 || !data) return 0;
    // MSG_NOSIGNAL: a peer that has gone gives EPIPE, not the signal that
    // would end the process.
    const ssize_t sent =
        ::send(m_fd, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A short count is returned as is; the caller sends the rest later.
    if (sent >= 0) return static_cast<int>(sent);
    const int code = lastError();
    if (isSoft(code)) return 0;
    disconnect();
    dbg::print("Error on send for connected socket: %s", errorText(code));
    return 0;
}

void Connection::disconnect() {
    if (m_fd >= 0) {
        if (m_state == CONNECTED) {
            // Discard what the peer sent so far, up to a bound, so that
            // closing does not reset the link under unread data.
            char sink[4096];
            // The bound is checked before each read, so the total can pass kDrainLimit by less
            // than one buffer; 0 or an error ends the loop at once.
            size_t drained = 0;
            while (drained < kDrainLimit) {
                const ssize_t got = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
                if (got <= 0) break;
                drained += static_cast<size_t>(got);
            }
        }
        ::close(m_fd);
    }
    m_fd = -1;
    m_state = DISCONNECTED;
    // The peer info is cleared here, so a caller that passes m_info back in must copy it first, as
    // connect() does.
    m_info = ConnectionInfo();
}

unsigned Connection::localPort() const {
    if (m_fd < 0) return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // For a listener opened on port 0 this returns the port the system picked.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

} // namespace net
