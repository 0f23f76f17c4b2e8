#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"
#include "system/AtomicFile.h"

using platform::AtomicWriteCall;

// A write that fails at any of its system calls (the disk full or over a
// quota at either half of the bytes, the flush or the close reporting an
// I/O error, the rename refused) leaves the old file as it was and no
// temporary file, and says which error stopped it.
TEST(AtomicFile, AWriteFailingAtAnyCallKeepsTheOldFileAndSaysWhy) {
    struct Case {
        AtomicWriteCall call;
        int occurrence; // which call of that kind fails, from 1
        int error;
    } cases[] = {
        {AtomicWriteCall::Write, 1, ENOSPC}, {AtomicWriteCall::Write, 2, EDQUOT},
        {AtomicWriteCall::Sync, 1, EIO},     {AtomicWriteCall::Close, 1, EDQUOT},
        {AtomicWriteCall::Rename, 1, EXDEV},
    };
    zvtest::TempFolder folder;
    const std::string path = folder.write("store.plist", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        int seen = 0;
        const auto previous = platform::setAtomicWriteFault([&](AtomicWriteCall call) {
            return call == c.call && ++seen == c.occurrence ? c.error : 0;
        });
        std::string error;
        EXPECT_FALSE(platform::writeFileAtomically(path, "new content", 0600, &error));
        platform::setAtomicWriteFault(previous);
        const std::string ending = std::string(": ") + std::strerror(c.error);
        EXPECT_EQ(error.substr(error.size() - std::min(error.size(), ending.size())), ending)
            << error;
        EXPECT_EQ(folder.read("store.plist"), "old");
        int files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.path()))
            ++files;
        EXPECT_EQ(files, 1);
    }
    EXPECT_TRUE(platform::writeFileAtomically(path, "new content"));
    EXPECT_EQ(folder.read("store.plist"), "new content");
}
