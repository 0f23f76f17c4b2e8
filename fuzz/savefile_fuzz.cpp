// Arbitrary bytes as a save file. Loading must return (never crash or
// recurse without bound), and the store must be empty unless the file
// verified; walking a loaded store (keys, every getter, the checksum) must
// hold too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/storage/HashedVerificationBackend.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const std::string& scratchPath() {
    static const std::string path = [] {
        char folder[] = "/tmp/zv-savefile-fuzz-XXXXXX";
        const char* made = mkdtemp(folder);
        if (!made) std::abort();
        static std::string folderPath = made;
        std::atexit([] {
            std::remove((folderPath + "/userdata.plist").c_str());
            rmdir(folderPath.c_str());
        });
        return folderPath + "/userdata.plist";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    storage::HashedVerificationBackend backend(path, true);
    check(!backend.dirty());
    for (const auto& [key, group] : backend.keys(nullptr)) {
        const char* g = group.empty() ? nullptr : group.c_str();
        backend.getBool(false, key.c_str(), g);
        backend.getInt(0, key.c_str(), g);
        backend.getUInt(0, key.c_str(), g);
        backend.getInt64(0, key.c_str(), g);
        backend.getUInt64(0, key.c_str(), g);
        backend.getDouble(0, key.c_str(), g);
        backend.getString("", key.c_str(), g);
        storage::ByteVector bytes;
        backend.getData(bytes, key.c_str(), g);
    }
    backend.getInt(0, "high_score", "scores");
    check(!backend.dirty());
    return 0;
}
