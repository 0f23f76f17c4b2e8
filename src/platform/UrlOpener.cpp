/*
 * Starts the opener program as a child with the address as its only argument and records the
 * child's process id. reap polls each recorded child without blocking and drops those that have
 * ended; open calls it before each start and the destructor calls it once.
 */
#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "system/SystemLog.h"

extern char** environ;

namespace platform {

UrlOpener::UrlOpener(std::string program) : m_program(std::move(program)) {}

UrlOpener::~UrlOpener() {
    reap();
}

bool UrlOpener::open(const std::string& url) {
    reap();
    // posix_spawnp takes mutable argument strings, so both are copied rather than casting away
    // const.
    std::string program = m_program;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        systemLog("cannot start %s to open a web page: %s", m_program.c_str(),
                  std::strerror(error));
        return false;
    }
    m_children.push_back(pid);
    return true;
}

void UrlOpener::reap() {
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [](pid_t pid) {
                                        int status = 0;
                                        // With WNOHANG a child still running gives 0 and stays
                                        // listed.
                                        const pid_t done = waitpid(pid, &status, WNOHANG);
                                        // Ended, or not ours to wait for any more.
                                        return done == pid || done < 0;
                                    }),
                     m_children.end());
}

} // namespace platform
