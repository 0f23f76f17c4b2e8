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

const char* describe(ReadFailure failure) {
    switch (failure) {
    case ReadFailure::None:
        return "read";
    case ReadFailure::Missing:
        return "missing";
    case ReadFailure::NotRegular:
        return "not a regular file";
    case ReadFailure::TooLarge:
        return "too large";
    case ReadFailure::Error:
        break;
    }
    return "cannot be read";
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes,
                                         ReadFailure* why) {
    ReadFailure failure = ReadFailure::None;
    const auto refuse = [&](ReadFailure reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(errno == ENOENT ? ReadFailure::Missing : ReadFailure::Error);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        failure = ReadFailure::Error;
    else if (!S_ISREG(info.st_mode))
        failure = ReadFailure::NotRegular;
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        failure = ReadFailure::TooLarge;
    std::string bytes;
    char buffer[65536];
    while (failure == ReadFailure::None) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            failure = ReadFailure::Error;
        else if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            failure = ReadFailure::TooLarge;
        else if (n == 0)
            break;
        else
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failure != ReadFailure::None) return refuse(failure);
    if (why) *why = ReadFailure::None;
    return bytes;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                         std::string* error, std::string* warning) {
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

    // The new content is in place from here on: what fails now is only
    // reported.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        fail(warning, "cannot open the folder '" + folder + "' to flush it");
        return true;
    }
    const bool synced = ::fsync(dir) == 0;
    const int syncErrno = errno;
    ::close(dir);
    if (!synced) {
        errno = syncErrno;
        fail(warning, "cannot flush the folder '" + folder + "'");
        return true;
    }
    step(AtomicWriteStep::FolderSynced);
    return true;
}

} // namespace platform
