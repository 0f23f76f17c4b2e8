#pragma once
// Puts one kind of thing at a path a fuzz target then opens: a regular file
// holding the input's bytes, or one of the special files a player's folder
// may hold instead (a FIFO nobody writes to, a folder, a link to a device
// that never ends). The caller clears the path first.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// How many kinds there are: 0-4 a regular file (the common case), 5 a FIFO,
// 6 a folder, 7 a link to /dev/zero. Any int is reduced modulo this.
constexpr int kPathKinds = 8;

inline void makePathOfKind(const std::string& path, int kind, const uint8_t* data, size_t size) {
    bool made = true;
    switch (kind % kPathKinds) {
    case 5:
        made = mkfifo(path.c_str(), 0600) == 0;
        break;
    case 6:
        made = std::filesystem::create_directories(path);
        break;
    case 7:
        made = symlink("/dev/zero", path.c_str()) == 0;
        break;
    default: {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        made = file != nullptr;
        if (file) {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
    }
    }
    if (!made) std::abort();
}

} // namespace fuzzsupport
