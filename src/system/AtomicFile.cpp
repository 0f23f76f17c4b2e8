#include "system/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

AtomicWriteHook& hook() {
    static AtomicWriteHook h;
    return h;
}

void step(AtomicWriteStep s) {
    if (hook()) hook()(s);
}

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

AtomicWriteHook setAtomicWriteHook(AtomicWriteHook h) {
    AtomicWriteHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                         std::string* error) {
    if (path.empty() || path.back() == '/') {
        errno = EINVAL;
        return fail(error, "no file name in '" + path + "'");
    }
    const std::string folder = folderOf(path);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(error, "cannot create a temporary file beside '" + path + "'");
    step(AtomicWriteStep::TemporaryCreated);

    const std::size_t half = bytes.size() / 2;
    bool ok = writeAll(fd, bytes.data(), half);
    if (ok) step(AtomicWriteStep::TemporaryHalfWritten);
    ok = ok && writeAll(fd, bytes.data() + half, bytes.size() - half);
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 && ok) ok = false;
    if (!ok) {
        errno = savedErrno;
        fail(error, "cannot write '" + temporary + "'");
        ::unlink(temporary.c_str());
        return false;
    }
    step(AtomicWriteStep::TemporaryWritten);

    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        fail(error, "cannot rename '" + temporary + "' to '" + path + "'");
        ::unlink(temporary.c_str());
        return false;
    }
    step(AtomicWriteStep::Renamed);

    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(error, "cannot open the folder '" + folder + "'");
    const bool synced = ::fsync(dir) == 0;
    const int syncErrno = errno;
    ::close(dir);
    if (!synced) {
        errno = syncErrno;
        return fail(error, "cannot flush the folder '" + folder + "'");
    }
    step(AtomicWriteStep::FolderSynced);
    return true;
}

} // namespace platform
