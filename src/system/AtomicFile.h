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

// The content of the file; nothing when it is missing, unreadable, not a
// regular file or longer than `maxBytes`.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes);

// Replaces the file at `path` with `bytes` (see above); the new file gets
// `mode`. False on any failure, with the reason in `error` when given.
bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0600,
                         std::string* error = nullptr);

// The steps of a write, for tests that stop a process in the middle of one.
enum class AtomicWriteStep {
    TemporaryCreated,      // empty temporary file exists
    TemporaryHalfWritten,  // the first half of the bytes is in it
    TemporaryWritten,      // all bytes written and flushed to the disk
    Renamed,               // the target has the new content
    FolderSynced,          // the rename is on the disk
};
using AtomicWriteHook = std::function<void(AtomicWriteStep)>;
// Installs a hook called at each step (empty: none); returns the previous.
AtomicWriteHook setAtomicWriteHook(AtomicWriteHook hook);

} // namespace platform
