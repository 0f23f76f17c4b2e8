#pragma once
// The other end of a net::Connection in loopback tests: plain sockets the
// test drives itself, with helpers that wait a bounded time.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DebugLog.h"

namespace test {

inline sockaddr_in loopbackAddress(unsigned port, const char* ip = "127.0.0.1") {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

// A port nothing listens on (bound once, then released).
inline unsigned closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopbackAddress(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Calls `step` until `done` holds, for at most `ms` milliseconds.
inline bool pollUntil(const std::function<void()>& step, const std::function<bool()>& done,
                      int ms = 2000) {
    for (int i = 0; i < ms; ++i) {
        step();
        if (done()) return true;
        usleep(1000);
    }
    return false;
}

// One plain socket.
class Peer {
public:
    Peer() = default;
    explicit Peer(int fd) : m_fd(fd) {}
    ~Peer() { close(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    Peer(Peer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

    // Connects (blocking) to ip:port; false when refused.
    bool connectTo(unsigned port, const char* ip = "127.0.0.1") {
        close();
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopbackAddress(port, ip);
        return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // Listens on a free loopback port; returns it.
    unsigned listenAnywhere() {
        close();
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopbackAddress(0);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 4);
        return localPort();
    }
    // Accepts one peer, waiting up to `ms`.
    Peer accept(int ms = 2000) {
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, ms) != 1) return Peer();
        return Peer(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
    }
    unsigned localPort() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void setNonBlocking() { fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK); }
    void sendAll(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    // Reads exactly `count` bytes (fewer when the link ends or `ms` passes).
    std::string receive(size_t count, int ms = 2000) {
        std::string bytes;
        while (bytes.size() < count) {
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, ms) != 1) break;
            char buffer[65536];
            const size_t want = std::min(sizeof buffer, count - bytes.size());
            const ssize_t n = ::recv(m_fd, buffer, want, 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Collects the debug log while it lives.
class LogLines {
public:
    LogLines() : m_sink([this](const std::string& line) { lines.push_back(line); }) {}
    bool contains(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    dbg::ScopedSink m_sink;
};

} // namespace test
