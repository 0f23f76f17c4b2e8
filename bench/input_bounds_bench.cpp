// The structure-bomb table: each reader of outside bytes given the largest
// input its bounds allow and the same plus one (tests/support/InputBombs.h).
// Each input is written to a file, and a fresh process (this program again)
// reads and loads it; the table prints whether it loaded, the time the load
// took, and the process's resident memory before the load and at its peak.
// An argument runs only the cases whose name contains it.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/Texture.h"
#include "support/GLTestContext.h"
#include "support/InputBombs.h"
#include "support/StoreBombs.h"

extern char** environ;

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"). The peak is read
// there, not from getrusage: a process's ru_maxrss survives execve, so a
// child would report its parent's peak.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return 0;
}

// Pictures taken into a GL texture: decoded straight into the texture a
// band at a time, beside the same decoded whole first and then uploaded.
std::vector<bombs::Bomb> textureCases() {
    using engine::ImageFileType;
    static std::unique_ptr<test::GLTestContext> gl;
    const auto context = [] { gl = std::make_unique<test::GLTestContext>(64, 64); };
    const auto streamed = [](ImageFileType type) {
        return [type](const bombs::Bytes& bytes) {
            engine::Texture texture;
            return texture.uploadFile(bytes, type);
        };
    };
    const auto whole = [](ImageFileType type) {
        return [type](const bombs::Bytes& bytes) {
            engine::Image image;
            if (!(type == ImageFileType::PNG ? image.loadPNG(bytes) : image.loadJPEG(bytes)))
                return false;
            engine::Texture texture;
            return texture.upload(image);
        };
    };
    const auto png = [] { return bombs::flatPNG(8192, 8192, 4); };
    const auto jpeg = [] {
        return test::encodeJPEG(8192, 8192, 3, bombs::Bytes(size_t(8192) * 8192 * 3, 90), 90);
    };
    // What the driver keeps counts: four bytes an RGB texel; an interlaced
    // PNG is held whole beside the driver's copy.
    const auto rgbPNG = [](int rows) { return [rows] { return bombs::flatPNG(16384, rows, 3); }; };
    const auto interlacedPNG = [](int rows) {
        return [rows] { return bombs::flatPNG(8192, rows, 4, true); };
    };
    const auto colourJPEGClaiming = [](uint16_t rows) {
        return [rows] {
            return bombs::jpegClaiming(test::encodeJPEG(16, 16, 3, bombs::Bytes(768, 60), 90),
                                       16384, rows);
        };
    };
    return {
        {"texture png rgb 16384x4096", true, rgbPNG(4096), streamed(ImageFileType::PNG), context},
        {"texture png rgb 16384x4097", false, rgbPNG(4097), streamed(ImageFileType::PNG), context},
        {"texture png rgb 16384x5461 (was taken)", false, rgbPNG(5461),
         streamed(ImageFileType::PNG), context},
        {"texture jpeg colour claiming 16384x4097", false, colourJPEGClaiming(4097),
         streamed(ImageFileType::JPEG), context},
        {"texture png adam7 rgba 8192x4096", true, interlacedPNG(4096),
         streamed(ImageFileType::PNG), context},
        {"texture png adam7 rgba 8192x4097", false, interlacedPNG(4097),
         streamed(ImageFileType::PNG), context},
        {"texture png adam7 rgba 8192x8192 (was taken)", false, interlacedPNG(8192),
         streamed(ImageFileType::PNG), context},
        {"texture png 8192x8192 rgba, in bands", true, png, streamed(ImageFileType::PNG), context},
        {"texture png 8192x8192 rgba, whole", true, png, whole(ImageFileType::PNG), context},
        {"texture jpeg 8192x8192 rgb, in bands", true, jpeg, streamed(ImageFileType::JPEG),
         context},
        {"texture jpeg 8192x8192 rgb, whole", true, jpeg, whole(ImageFileType::JPEG), context},
    };
}

std::vector<bombs::Bomb> allCases() {
    std::vector<bombs::Bomb> cases = bombs::resourceBombs();
    for (bombs::Bomb& bomb : bombs::storeAndSoundBombs())
        cases.push_back(std::move(bomb));
    for (bombs::Bomb& bomb : textureCases())
        cases.push_back(std::move(bomb));
    return cases;
}

// The child: loads case `index` from `path` and prints "loaded seconds
// beforeMiB peakMiB".
int runCase(size_t index, const char* path) {
    dbg::setSink([](const std::string&) {});
    const auto cases = allCases();
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    bombs::Bytes input(size_t(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(input.data()), std::streamsize(input.size()));
    const bombs::Bomb& bomb = cases.at(index);
    if (bomb.setup) bomb.setup();
    const double before = statusMiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = bomb.load(input);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\nRESULT %d %.6f %.3f %.3f\n", loaded ? 1 : 0, seconds, before,
                statusMiB("VmHWM"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--run")
        return runCase(std::strtoul(argv[2], nullptr, 10), argv[3]);
    const std::string only = argc > 1 ? argv[1] : "";
    char folder[] = "/tmp/zv-bombs-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/input";
    std::printf("%-40s %7s %10s %9s %11s %9s\n", "case", "result", "input MiB", "load ms",
                "before MiB", "peak MiB");
    const auto cases = allCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const bombs::Bomb& bomb = cases[i];
        if (!only.empty() && bomb.name.find(only) == std::string::npos) continue;
        {
            const bombs::Bytes input = bomb.make();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        }
        int pipes[2];
        if (pipe(pipes) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipes[0]);
        const std::string index = std::to_string(i);
        char* childArgv[] = {argv[0], const_cast<char*>("--run"), const_cast<char*>(index.c_str()),
                             const_cast<char*>(path.c_str()), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, childArgv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipes[1]);
        // The reader may print lines of its own before the result.
        std::string output;
        char piece[4096];
        ssize_t n = 0;
        while (spawned == 0 && (n = read(pipes[0], piece, sizeof piece)) > 0)
            output.append(piece, size_t(n));
        close(pipes[0]);
        const size_t at = output.rfind("RESULT ");
        const char* line = at == std::string::npos ? "" : output.c_str() + at + 7;
        int status = 0;
        if (spawned == 0) waitpid(child, &status, 0);
        struct stat info {};
        const double inputMiB =
            stat(path.c_str(), &info) == 0 ? double(info.st_size) / (1 << 20) : 0;
        int loaded = 0;
        double seconds = 0, beforeMiB = 0, peakMiB = 0;
        if (std::sscanf(line, "%d %lf %lf %lf", &loaded, &seconds, &beforeMiB, &peakMiB) != 4) {
            std::printf("%-40s failed to run (status %d)\n", bomb.name.c_str(), status);
            continue;
        }
        std::printf("%-40s %7s %10.2f %9.1f %11.1f %9.1f%s\n", bomb.name.c_str(),
                    loaded ? "loads" : "refused", inputMiB, seconds * 1000, beforeMiB, peakMiB,
                    bool(loaded) == bomb.loads ? "" : "   UNEXPECTED");
        std::fflush(stdout);
    }
    std::remove(path.c_str());
    rmdir(folder);
    return 0;
}
