// A process killed at any step of a save leaves a file that loads as the old
// store or the new one, never an empty or damaged store.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "storage/HashedVerificationBackend.h"
#include "support/TempFolder.h"
#include "system/AtomicFile.h"

using platform::AtomicWriteStep;
using storage::HashedVerificationBackend;

namespace {

// The generation the file at `path` holds: 0 for an empty store.
int generationOf(const std::string& path) {
    HashedVerificationBackend b(path, true);
    return b.getInt(0, "generation", "data");
}

// In a child process: loads the store, writes generation `next` with many
// values beside it (as many as the store's key cap leaves room for), and dies by SIGKILL when the
// save reaches `killAt`.
void saveAndDieAt(const std::string& path, int next, AtomicWriteStep killAt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::setAtomicWriteHook([killAt](AtomicWriteStep step) {
            if (step == killAt) raise(SIGKILL);
        });
        HashedVerificationBackend b(path, true);
        b.setInt(next, "generation", "data");
        for (int i = 0; i < 1000; ++i)
            b.setInt(next * i, ("k" + std::to_string(i)).c_str(), "bulk");
        b.save();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

} // namespace

TEST(SaveCrash, AKilledSaveLeavesTheOldOrTheNewStore) {
    zvtest::TempFolder folder;
    const std::string path = folder.file("userdata.plist");
    {
        HashedVerificationBackend first(path, true);
        first.setInt(1, "generation", "data");
        first.save();
    }
    ASSERT_EQ(generationOf(path), 1);

    struct Step {
        AtomicWriteStep step;
        bool newStoreVisible;
    } steps[] = {
        {AtomicWriteStep::TemporaryCreated, false}, {AtomicWriteStep::TemporaryHalfWritten, false},
        {AtomicWriteStep::TemporaryWritten, false}, {AtomicWriteStep::Renamed, true},
        {AtomicWriteStep::FolderSynced, true},
    };
    int current = 1;
    for (const Step& s : steps) {
        const int next = current + 1;
        saveAndDieAt(path, next, s.step);
        const int found = generationOf(path);
        EXPECT_EQ(found, s.newStoreVisible ? next : current) << static_cast<int>(s.step);
        if (found == next) current = next;
    }
}
