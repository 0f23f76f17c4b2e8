#pragma once
// Makes an intact file impossible to read for a while, the way a player's
// file can be: a write lease held on it (as a file server or sync tool
// holds one), under which opening it without waiting fails at once, or
// no read permission (only when the tests do not run as root, which reads
// anything). Everything is undone when the object goes.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zvtest {

class UnreadableFile {
public:
    enum class Cause { Lease, NoPermission };

    UnreadableFile(const std::string& path, Cause cause) : m_path(path), m_cause(cause) {
        if (cause == Cause::NoPermission) {
            m_held = geteuid() != 0 && ::chmod(path.c_str(), 0) == 0;
            return;
        }
        // Opening the file breaks the lease, and the kernel tells the holder
        // (this process) with SIGIO, whose default action ends it.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGIO, &ignore, &m_previous);
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        m_held = m_fd >= 0 && fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~UnreadableFile() { release(); }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // False when the file system or the user's rights do not allow it: the
    // test then skips.
    bool held() const { return m_held; }

    void release() {
        if (m_released) return;
        m_released = true;
        if (m_cause == Cause::NoPermission) {
            if (m_held) ::chmod(m_path.c_str(), 0600);
        } else {
            if (m_fd >= 0) {
                fcntl(m_fd, F_SETLEASE, F_UNLCK);
                ::close(m_fd);
            }
            sigaction(SIGIO, &m_previous, nullptr);
        }
        m_held = false;
    }

private:
    std::string m_path;
    Cause m_cause;
    int m_fd = -1;
    bool m_held = false;
    bool m_released = false;
    struct sigaction m_previous {};
};

} // namespace zvtest
