#pragma once
// Whole-file reads with a size cap, and durable atomic replacement of a
// file: the bytes go to a temporary file in the same folder, which is
// flushed to the disk, renamed over the target, and the folder itself is
// flushed so that the rename survives a power cut. At every moment the
// target holds either its old or its new content in full; after a failure
// the old file is untouched and no temporary file is left behind.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace platform {

// Why readWholeFile gave nothing.
enum class ReadFailure {
    None,
    Missing,    // no file at the path
    NotRegular, // a FIFO, device, socket or folder: never waited on
    TooLarge,   // longer than the cap
    Error,      // cannot be opened (other than missing) or read
};
// A few words for a log line ("not a regular file", ...).
const char* describe(ReadFailure failure);

// The content of the file; nothing when it is missing, unreadable, not a
// regular file or longer than `maxBytes`, with the reason in `why` when
// given. The file is opened without blocking, so a FIFO or device at the
// path is refused at once rather than waited on.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes,
                                         ReadFailure* why = nullptr);

// Replaces the file at `path` with `bytes` (see above); the new file gets
// `mode`. False on any failure before the rename, with the reason in
// `error` when given; the old file is then untouched. Once the rename is
// done the new content is in place and the result is true: a failure to
// flush the folder afterwards (the rename may not survive a power cut) is
// reported in `warning` when given.
bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0600,
                         std::string* error = nullptr, std::string* warning = nullptr);

// Moves the file at `path` out of the way of a new one: to the first free
// name of "<path>.unreadable", "<path>.unreadable.1" ... "<path>.unreadable.9",
// never replacing anything there. For a file that exists but could not be
// read (no permission, an I/O error, a lease another program holds): it may
// still be the player's, and writing a new file at `path` would destroy it.
// The new name; "" when nothing is at `path` any more; nothing, with the
// reason in `error`, when it cannot be moved (it then stays where it is).
std::optional<std::string> moveAside(const std::string& path, std::string* error = nullptr);

// Before the first write over a file that could not be read when its store
// was made (`unread` set): moves it aside (moveAside), clears `unread` and
// logs where it went, the line starting with `who`. True when the write may
// go ahead; false, with the reason in `error`, when the file could not be
// moved (`unread` stays set, so the next write tries again).
bool keepUnreadFile(const std::string& path, bool& unread, const char* who,
                    std::string* error = nullptr);

// The steps of a write, for tests that stop a process in the middle of one.
enum class AtomicWriteStep {
    TemporaryCreated,     // empty temporary file exists
    TemporaryHalfWritten, // the first half of the bytes is in it
    TemporaryWritten,     // all bytes written and flushed to the disk
    Renamed,              // the target has the new content
    FolderSynced,         // the rename is on the disk
};
using AtomicWriteHook = std::function<void(AtomicWriteStep)>;
// Installs a hook called at each step (empty: none); returns the previous.
AtomicWriteHook setAtomicWriteHook(AtomicWriteHook hook);

// The system calls of a write that can fail on a full, broken or remote
// disk, for tests that make one fail.
enum class AtomicWriteCall { Write, Sync, Close, Rename };
// Installs a function asked before each such call (empty: none); an answer
// other than 0 makes the call fail with that error number (a close still
// closes). Returns the previous.
using AtomicWriteFault = std::function<int(AtomicWriteCall)>;
AtomicWriteFault setAtomicWriteFault(AtomicWriteFault fault);

} // namespace platform
