/*
 * Backs a writeable file with one stdio stream and the mode it was opened in. setMode keeps the
 * stream or reopens it, so switching between reads ("r+") and appends ("a+") goes through freopen,
 * which closes the old stream and so writes out buffered appends. querySize seeks to the end and
 * back. getData checks that size against the limits before reading from the start. setData goes
 * through replaceFile for a regular or missing path, which writes a temporary file and renames it
 * over the old one.
 */
#include "resources/WriteableFileImpl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/DebugLog.h"

namespace engine {

ZV_DEFINE_CLASS(WriteableFileImpl, WriteableFile, "WriteableFileImpl")

WriteableFileImpl::WriteableFileImpl(URI uri, std::string path)
    : m_uri(std::move(uri)), m_path(std::move(path)) {}

WriteableFileImpl::~WriteableFileImpl() {
    closeStream();
}

bool WriteableFileImpl::setMode(const char* mode) {
    // m_mode is empty while no stream is open, so the stream is tested first.
    if (m_stream && m_mode == mode) return true;
    return openStream(mode);
}

bool WriteableFileImpl::openStream(const char* mode) {
    // freopen closes the old stream whatever happens to the new one.
    m_stream =
        m_stream ? std::freopen(m_path.c_str(), mode, m_stream) : std::fopen(m_path.c_str(), mode);
    // When freopen fails, the old stream is already closed; clearing the mode keeps the rule that
    // the mode is empty exactly when no stream exists.
    m_mode = m_stream ? mode : "";
    return m_stream != nullptr;
}

void WriteableFileImpl::closeStream() {
    if (!m_stream) return;
    if (std::fclose(m_stream) != 0)
        dbg::print("WriteableFileImpl - error closing file: '%s'", m_path.c_str());
    // After fclose the FILE is unusable even when it reports an error, so the pointer is dropped
    // either way.
    m_stream = nullptr;
    m_mode.clear();
}

bool WriteableFileImpl::querySize(uint64_t& size) {
    // An open "a+" stream is kept. Seeking it to the end writes out its buffered appends, so the
    // size includes them.
    if (!m_stream && !setMode("r+")) return false;
    const long position = std::ftell(m_stream);
    // The stream is closed on a failed seek, so the next operation opens a fresh one.
    if (std::fseek(m_stream, 0, SEEK_END) != 0) {
        closeStream();
        return false;
    }
    const long end = std::ftell(m_stream);
    // The old position is put back, unless ftell failed and returned -1.
    if (position >= 0) std::fseek(m_stream, position, SEEK_SET);
    if (end < 0) return false;
    size = static_cast<uint64_t>(end);
    return true;
}

uint32_t WriteableFileImpl::getSize() {
    uint64_t size = 0;
    // Only the low 32 bits are kept: a 5,000,000,000-byte file reports 705,032,704.
    return querySize(size) ? static_cast<uint32_t>(size) : 0;
}

void WriteableFileImpl::getData(Bytes& bytes) {
    getData(bytes, kMaxFileReadSize);
}

void WriteableFileImpl::getData(Bytes& bytes, uint64_t limit) {
    bytes.clear();
    uint64_t size = 0;
    // For a missing file the "r+" open fails, giving empty bytes. Reopening from "a+" first writes
    // out pending appends.
    if (!setMode("r+") || !querySize(size) || size == 0) return;
    // The smaller of the two limits decides. Nothing is read then, hence "read 0".
    if (size > kMaxFileReadSize || size > limit) {
        dbg::print("WriteableFileImpl::getData - error reading file, only read 0 out of %llu bytes",
                   static_cast<unsigned long long>(size));
        return;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t read = 0;
    // Seeks back to the start, since querySize left the stream at its earlier position.
    if (std::fseek(m_stream, 0, SEEK_SET) == 0)
        read = std::fread(bytes.data(), 1, bytes.size(), m_stream);
    if (read != bytes.size()) {
        dbg::print(
            "WriteableFileImpl::getData - error reading file, only read %zu out of %zu bytes", read,
            bytes.size());
        // Cleared so that callers never receive partial content.
        bytes.clear();
    }
}

bool WriteableFileImpl::writeAll(const Bytes& bytes, size_t& written) {
    // Needs m_stream open in a writing mode.
    written = std::fwrite(bytes.data(), 1, bytes.size(), m_stream);
    return written == bytes.size();
}

void WriteableFileImpl::setData(const Bytes& bytes) {
    // Returns before the path is examined, so empty bytes do not create a missing file.
    if (bytes.empty()) return;
    struct stat info {};
    // lstat does not follow symbolic links, so a link is not S_ISREG and is written in place
    // through it rather than replaced by the rename. A path that does not exist makes lstat fail
    // and goes to replaceFile.
    if (lstat(m_path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        replaceFile(bytes);
        return;
    }
    // Reopened even when already "w+", so the content is truncated each time.
    if (!openStream("w+")) {
        dbg::print("WriteableFileImpl::setData - unable to set w+ mode");
        return;
    }
    size_t written = 0;
    if (!writeAll(bytes, written))
        dbg::print(
            "WriteableFileImpl::setData - error writing file, only wrote %zu out of %zu bytes",
            written, bytes.size());
}

void WriteableFileImpl::replaceFile(const Bytes& bytes) {
    // Appends still buffered belong to the old content, which is replaced.
    closeStream();
    // The new file keeps the old one's permissions; a new one gets the
    // usual 0666 less the process's umask.
    mode_t mode = 0;
    struct stat info {};
    if (stat(m_path.c_str(), &info) == 0) {
        // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
        mode = info.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set straight back. With a mask of 022 the
        // mode is 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // Kept in the same folder so that the rename stays on one file system. mkstemp replaces the
    // six X's and creates the file with mode 0600.
    std::string temporary = m_path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        dbg::print("WriteableFileImpl::setData - unable to set w+ mode");
        return;
    }
    temporary = name.data();
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        // fdopen failed, so the descriptor is still ours to close. After a successful fdopen,
        // fclose closes it.
        close(fd);
        std::remove(temporary.c_str());
        dbg::print("WriteableFileImpl::setData - unable to set w+ mode");
        return;
    }
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
    bool ok = written == bytes.size();
    if (!ok)
        dbg::print(
            "WriteableFileImpl::setData - error writing file, only wrote %zu out of %zu bytes",
            written, bytes.size());
    // fflush moves the stdio buffer to the descriptor before fsync puts it on disk. fchmod comes
    // before the rename, so the file appears under its name with its final mode. Each step runs
    // only while the previous ones succeeded.
    if (ok && (std::fflush(out) != 0 || fchmod(fd, mode) != 0 || fsync(fd) != 0)) {
        dbg::print("WriteableFileImpl::setData - error writing file: '%s' (%s)", m_path.c_str(),
                   std::strerror(errno));
        ok = false;
    }
    // fclose always runs to release the descriptor. Its failure is only reported when nothing
    // failed earlier.
    if (std::fclose(out) != 0 && ok) {
        dbg::print("WriteableFileImpl::setData - error writing file: '%s' (%s)", m_path.c_str(),
                   std::strerror(errno));
        ok = false;
    }
    // Within one file system, rename replaces the old file in a single step, so readers see either
    // the old content or the new.
    if (ok && std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        dbg::print("WriteableFileImpl::setData - error replacing file: '%s' (%s)", m_path.c_str(),
                   std::strerror(errno));
        ok = false;
    }
    // On any failure the temporary file is removed, and the old file was never touched.
    if (!ok) std::remove(temporary.c_str());
}

void WriteableFileImpl::appendData(const Bytes& bytes) {
    if (bytes.empty()) return;
    // An "a+" stream is reused as it is; a stream in any other mode is reopened.
    if (!setMode("a+")) {
        dbg::print("WriteableFileImpl::appendData - unable to set a+ mode");
        return;
    }
    size_t written = 0;
    if (!writeAll(bytes, written))
        dbg::print("WriteableFileImpl::appendData - error appending to file, only wrote %zu out of "
                   "%zu bytes",
                   written, bytes.size());
}

void WriteableFileImpl::flush() {
    if (m_stream && std::fflush(m_stream) != 0)
        dbg::print("WriteableFileImpl::flush - error flushing file: '%s'", m_path.c_str());
}

std::unique_ptr<FileStream> WriteableFileImpl::openStream() {
    // FileStream::open opens the path on its own, so it sees only what has reached the file.
    flush(); // appended bytes belong to the content
    return FileStream::open(m_path);
}

} // namespace engine
