/*
 * Reads whole files under a size cap and replaces files through a temporary sibling that is
 * written, flushed, renamed over the target, and then has its folder flushed. Tests watch and
 * break writes through two process-wide functions. The hook is called after each step. The fault
 * function is asked before each write, sync, close and rename, and a nonzero answer becomes errno.
 * moveAside and keepUnreadFile rename an unreadable file to a free sibling name before anything is
 * written over it. Each message that fail builds reads errno, so errno must hold the right error
 * when fail runs.
 */
#include "system/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "system/SystemLog.h"

namespace platform {

namespace {

AtomicWriteHook& hook() {
    static AtomicWriteHook h;
    return h;
}

void step(AtomicWriteStep s) {
    if (hook()) hook()(s);
}

AtomicWriteFault& fault() {
    static AtomicWriteFault f;
    return f;
}

// True, with errno set, when a test makes this call fail.
bool injected(AtomicWriteCall call) {
    // A nonzero answer is copied into errno, so fail reports it like a real system error.
    const int error = fault() ? fault()(call) : 0;
    if (error != 0) errno = error;
    return error != 0;
}

// Always returns false, so callers can return its result directly.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// write may take fewer bytes than asked; the loop advances by what was taken and retries on EINTR.
// A 10-byte write taken as 6 and then 4 still succeeds, and a length of 0 makes no call.
bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        if (injected(AtomicWriteCall::Write)) return false;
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

// Gives the folder to flush after the rename: "a/b" gives "a", "b" gives ".", "/b" gives "/".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

AtomicWriteFault setAtomicWriteFault(AtomicWriteFault f) {
    AtomicWriteFault previous = std::move(fault());
    fault() = std::move(f);
    return previous;
}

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
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the type check below then
    // refuses it.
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
    // The cap is checked again on each chunk because the file may grow after fstat. A failure
    // found above skips the loop, and the descriptor is closed on every path.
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
    // A path ending in '/' names no file, and mkstemp would then create the temporary inside that
    // folder instead of beside it.
    if (path.empty() || path.back() == '/') {
        errno = EINVAL;
        return fail(error, "no file name in '" + path + "'");
    }
    const std::string folder = folderOf(path);
    // The temporary sits in the target's folder so the rename stays within one file system;
    // mkstemp replaces the six X's in place.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(error, "cannot create a temporary file beside '" + path + "'");
    step(AtomicWriteStep::TemporaryCreated);

    // The two halves only give tests a point to stop between them; for 5 bytes the halves are 2
    // and 3.
    const std::size_t half = bytes.size() / 2;
    bool ok = writeAll(fd, bytes.data(), half);
    if (ok) step(AtomicWriteStep::TemporaryHalfWritten);
    ok = ok && writeAll(fd, bytes.data() + half, bytes.size() - half);
    ok = ok && ::fchmod(fd, mode) == 0;
    // The chain stops at the first failing call, so errno holds that call's error. fchmod applies
    // mode over the 0600 that mkstemp gives.
    ok = ok && !injected(AtomicWriteCall::Sync) && ::fsync(fd) == 0;
    int savedErrno = errno;
    // A delayed write error (over a quota, on a network file system) may
    // come only from close.
    const bool closed = ::close(fd) == 0 && !injected(AtomicWriteCall::Close);
    if (!closed && ok) {
        ok = false;
        savedErrno = errno;
    }
    // After any failure the temporary is removed, and the target is never touched.
    if (!ok) {
        errno = savedErrno;
        fail(error, "cannot write '" + temporary + "'");
        ::unlink(temporary.c_str());
        return false;
    }
    step(AtomicWriteStep::TemporaryWritten);

    // rename swaps the target in one step, so readers see either the old content or the new, never
    // a mix.
    if (injected(AtomicWriteCall::Rename) || ::rename(temporary.c_str(), path.c_str()) != 0) {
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
    // errno is saved before close, which may overwrite it.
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

namespace {

// Gives `from` the name `to` unless something has that name already
// (EEXIST then).
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the rename flag is not supported here; any other error, EEXIST
    // included, goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a second name, which link refuses
    // when taken, then the first one goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    // If the old name cannot be removed, the new link is dropped so the file keeps a single name,
    // and the unlink's errno is reported.
    if (::unlink(from.c_str()) == 0) return true;
    const int unlinkErrno = errno;
    ::unlink(to.c_str());
    errno = unlinkErrno;
    return false;
}

} // namespace

std::optional<std::string> moveAside(const std::string& path, std::string* error) {
    struct stat info {};
    // lstat sees a symbolic link itself, so even a dangling link counts as present and gets moved.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::string();
        fail(error, "cannot look at '" + path + "'");
        return std::nullopt;
    }
    // Ten names are tried: n 0 gives "<path>.unreadable", n 3 gives "<path>.unreadable.3". Only
    // EEXIST moves on to the next name.
    for (int n = 0; n < 10; ++n) {
        const std::string aside = path + ".unreadable" + (n ? "." + std::to_string(n) : "");
        if (renameNoReplace(path, aside)) return aside;
        if (errno != EEXIST) {
            fail(error, "cannot move '" + path + "' to '" + aside + "'");
            return std::nullopt;
        }
    }
    if (error) *error = "cannot move '" + path + "' out of the way: every name for it is taken";
    return std::nullopt;
}

bool keepUnreadFile(const std::string& path, bool& unread, const char* who, std::string* error) {
    if (!unread) return true;
    const std::optional<std::string> aside = moveAside(path, error);
    if (!aside) return false;
    unread = false;
    // Nothing is logged when the file had already vanished, since nothing was moved.
    if (!aside->empty())
        systemLog("%s'%s' could not be read at start: kept as '%s'", who, path.c_str(),
                  aside->c_str());
    return true;
}

} // namespace platform
