#pragma once
// A file's bytes read in pieces from an open descriptor, for readers that
// must not hold a whole file in memory (music as it plays, digests). Only a
// regular file opens: a FIFO, device, socket or folder is refused without
// being waited on (it is opened non-blocking and checked before any read).
// The size is the file's when it was opened. Closes the descriptor when it
// goes. Nothing throws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class FileStream {
public:
    // Null when `path` cannot be opened or is not a regular file.
    static std::unique_ptr<FileStream> open(const std::string& path);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    uint64_t size() const { return m_size; }
    // Reads up to `length` bytes from `offset` into `out`: the count read
    // (less at the end of the file, 0 past it), or -1 on a read error.
    int64_t readAt(uint64_t offset, void* out, size_t length);

private:
    FileStream(int fd, uint64_t size) : m_fd(fd), m_size(size) {}

    int m_fd;
    uint64_t m_size;
};

} // namespace engine
