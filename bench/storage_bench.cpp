// The save file and the device queries:
//   flush of a typical store (10 keys) and a large one (10,000 keys), against
//   the floor of the same file's text written durably by itself (temporary
//   file, fsync, rename, fsync of the folder), so the figure to watch is the
//   cost of the checksum and the XML writer over the disk;
//   load of both stores, against parsing their text alone;
//   device.getConnectivity's query (the interface list read at every call).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "system/AtomicFile.h"
#include "system/DeviceInformation.h"
#include "system/PlistXml.h"
#include "storage/HashedVerificationBackend.h"

namespace {

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-bench-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void fill(storage::StorageBackend& b, int keys) {
    for (int i = 0; i < keys; ++i) {
        const std::string key = "high_score_theme" + std::to_string(i);
        b.setInt(i * 37, key.c_str(), "scores");
    }
    b.setBool(false, "is_first_time_played", "data");
}

// Saves a store of `keys` scores at `path`; the file's text.
std::string savedStore(const std::string& path, int keys) {
    {
        storage::HashedVerificationBackend b(path, true);
        fill(b, keys);
        b.save();
    }
    auto text = platform::readWholeFile(path, platform::kMaxPlistBytes);
    return text ? *text : std::string();
}

void BM_Flush(benchmark::State& state) {
    Folder folder;
    storage::HashedVerificationBackend b(folder.file("userdata.plist"), true);
    fill(b, static_cast<int>(state.range(0)));
    int score = 0;
    for (auto _ : state) {
        b.setInt(++score, "high_score", "scores"); // dirty again
        b.save();
    }
    if (b.dirty()) state.SkipWithError("the save failed");
}
BENCHMARK(BM_Flush)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DurableWriteFloor(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.file("userdata.plist");
    const std::string text = savedStore(path, static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!platform::writeFileAtomically(path, text)) state.SkipWithError("the write failed");
}
BENCHMARK(BM_DurableWriteFloor)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.file("userdata.plist");
    savedStore(path, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        storage::HashedVerificationBackend b(path, true);
        if (!b.getBool(true, "is_first_time_played", "data")) continue;
        state.SkipWithError("the store did not verify");
        break;
    }
}
BENCHMARK(BM_Load)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParseFloor(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.file("userdata.plist");
    const std::string text = savedStore(path, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto value = platform::parsePlistXml(text.data(), text.size());
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseFloor)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GetConnectivity(benchmark::State& state) {
    const auto& device = platform::DeviceInformationApplicationAddon::sharedDeviceInformation();
    for (auto _ : state) benchmark::DoNotOptimize(device.deviceConnectivity());
}
BENCHMARK(BM_GetConnectivity)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
