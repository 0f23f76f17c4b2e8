/*
 * Opens a regular file read-only and non-blocking and records its fstat size. Reads then go
 * through pread, which moves no shared file offset.
 */
#include "resources/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace engine {

std::unique_ptr<FileStream> FileStream::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, static_cast<uint64_t>(info.st_size)));
}

FileStream::~FileStream() {
    ::close(m_fd);
}

int64_t FileStream::readAt(uint64_t offset, void* out, size_t length) {
    // An offset beyond off_t's range reads nothing, just like an offset past the end.
    if (offset > uint64_t(std::numeric_limits<off_t>::max())) return 0;
    size_t done = 0;
    auto* bytes = static_cast<char*>(out);
    while (done < length) {
        const ssize_t n =
            ::pread(m_fd, bytes + done, length - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried, and a short read carries on from where it stopped until
        // length bytes are read or the end of the file is reached.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

} // namespace engine
