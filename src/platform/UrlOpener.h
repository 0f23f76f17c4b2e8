#pragma once
// Opens web pages in the desktop's browser by starting `xdg-open URL` as a
// child process: found on PATH and started directly, never through a shell,
// so nothing in the address is interpreted. The program does not wait for
// it: reap(), run once per turn of the main loop, collects the children
// that have ended. A missing opener is logged and changes nothing.
// Main thread only.

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class UrlOpener {
public:
    // `program` is looked up on PATH (a name with a slash is used as is).
    explicit UrlOpener(std::string program = "xdg-open");
    // Collects what has ended; children still running are left to finish.
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Starts `program url`; false (with a system log line) when it could
    // not be started.
    bool open(const std::string& url);
    // Collects the children that have ended, without waiting.
    void reap();
    // Children started and not yet collected.
    size_t running() const { return m_children.size(); }

private:
    std::string m_program;
    std::vector<pid_t> m_children;
};

} // namespace platform
