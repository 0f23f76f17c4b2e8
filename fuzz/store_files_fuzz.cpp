// The player's stores read from their paths, the way the program starts:
// the first byte picks the store (the preferences, the save file through its
// verified store, the plain file store) and the kind of thing at the path (a
// regular file holding the rest of the input, a FIFO nobody writes to, a
// folder, a link to a device); a few writes and a save follow. Nothing may
// crash, hang (a FIFO must never be waited on), or take unbounded time.


#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PathOfKind.h"
#include "storage/FileBackend.h"
#include "storage/HashedVerificationBackend.h"
#include "system/SystemLog.h"
#include "system/UserDefaults.h"

namespace {

namespace fs = std::filesystem;

std::string& folder() {
    static std::string path;
    return path;
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/zv-fuzz-stores-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder() = pattern;
    platform::setSystemLogSink([](const std::string&) {});
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int store = data[0] % 3;
    const int kind = (data[0] >> 2) % fuzzsupport::kPathKinds;
    const std::string path = folder() + "/store.plist";
    std::error_code ignored;
    fs::remove_all(path, ignored);
    fuzzsupport::makePathOfKind(path, kind, data + 1, size - 1);
    switch (store) {
    case 0: {
        platform::UserDefaults defaults(path);
        check(!defaults.dirty());
        defaults.integerForKey("__launch_count");
        defaults.boolForKey("__fullscreen");
        defaults.setInteger("__launch_count", 1);
        defaults.synchronize();
        break;
    }
    case 1: {
        storage::HashedVerificationBackend backend(path, true);
        check(!backend.dirty());
        backend.getInt(0, "high_score", "scores");
        backend.setInt(5, "high_score", "scores");
        backend.save();
        break;
    }
    case 2: {
        storage::FileBackend backend(path, true);
        check(!backend.dirty());
        for (const auto& [key, group] : backend.keys(nullptr))
            backend.getString("", key.c_str(), group.empty() ? nullptr : group.c_str());
        backend.setInt(5, "k", "g");
        backend.save();
        break;
    }
    }
    return 0;
}
