#pragma once
// A file in a private temporary folder that a fuzz target rewrites with each
// input; the folder goes when the target exits. The program's system log
// (one line per rejected file) is silenced while the target runs.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/SystemLog.h"

namespace fuzzsupport {

// Writes `size` bytes to the scratch file `name` (one name per target); its
// path.
inline const std::string& writeScratchFile(const char* name, const uint8_t* data, size_t size) {
    static std::string folder;
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/zv-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = pattern;
        path = folder + "/" + name;
        platform::setSystemLogSink([](const std::string&) {});
        std::atexit([] {
            std::remove(path.c_str());
            rmdir(folder.c_str());
        });
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

} // namespace fuzzsupport
