// The music player at its real entry point: the input becomes the song file
// of a read-only scheme, and the music service (openal-soft's null device)
// plays it through the file layer, pumped from the "main loop", with seeks,
// looping, pauses and a song change. The first byte picks the kind of thing
// at the song's path (a regular file holding the rest of the input, a FIFO
// nobody writes to, a folder, a link to a device) and the operations; one
// of them puts a sparse hole of 1 GiB of zeros into a regular file, before
// its last Ogg page (or in its middle), as an interrupted download leaves
// it. Nothing may crash, hang, read through the hole or allocate beyond the
// player's bounds.
//
// libsndfile leaks a little when an Ogg file fails to open; those leaks
// (inside libsndfile and the Vorbis and Ogg libraries) are suppressed for
// this target only.

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PathOfKind.h"
#include "engine/audio/Audio.h"
#include "resources/Files.h"
#include "sound/MusicServiceImpl.h"
#include "sound/OpenAlBackend.h"
#include "system/SystemLog.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsndfile.so\nleak:libvorbis.so\nleak:libogg.so\n";
}

namespace {

namespace fs = std::filesystem;

std::string& folder() {
    static std::string path;
    return path;
}

void check(bool condition) {
    if (!condition) std::abort();
}

engine::Audio& audio() {
    static std::unique_ptr<engine::Audio> front = [] {
        std::FILE* manifest = std::fopen((folder() + "/manifest.json").c_str(), "w");
        check(manifest != nullptr);
        std::fputs(R"({"schemes":[{"scheme":"music","path":"music","mode":"r"}]})", manifest);
        std::fclose(manifest);
        return std::make_unique<engine::Audio>(nullptr,
                                               std::make_unique<platform::OpenAlBackend>());
    }();
    return *front;
}

// Rewrites the file at `path` (`size` bytes of `data`) with a hole of zeros
// before the last "OggS" in it, or in its middle when there is none.
void punchHole(const std::string& path, const uint8_t* data, size_t size) {
    size_t cut = size / 2;
    for (size_t i = 1; i + 4 <= size; ++i)
        if (data[i] == 'O' && data[i + 1] == 'g' && data[i + 2] == 'g' && data[i + 3] == 'S')
            cut = i;
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    check(fd >= 0);
    const off_t hole = off_t(1) << 30;
    check(::write(fd, data, cut) == ssize_t(cut));
    check(::ftruncate(fd, off_t(cut) + hole) == 0);
    check(::pwrite(fd, data + cut, size - cut, off_t(cut) + hole) == ssize_t(size - cut));
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    char pattern[] = "/tmp/zv-fuzz-music-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder() = pattern;
    platform::setSystemLogSink([](const std::string&) {});
    // The decoder's failure lines go to standard output.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % fuzzsupport::kPathKinds;
    const int ops = data[0] >> 3;
    std::error_code ignored;
    fs::remove_all(folder() + "/music", ignored);
    fs::create_directories(folder() + "/music");
    const std::string path = folder() + "/music/song.wav";
    fuzzsupport::makePathOfKind(path, kind, data + 1, size - 1);
    if ((ops & 16) && kind < 5 && size > 2) punchHole(path, data + 1, size - 1);
    engine::Audio& front = audio();
    engine::Files::get().setResourceFolder(folder());
    engine::Files::get().loadManifest("manifest.json");
    auto* music = dynamic_cast<platform::MusicServiceImpl*>(front.music());
    if (!music) return 0; // no device: the silent service
    music->clearPlaylist();
    music->playlist_loops((ops & 1) != 0);
    music->addToPlaylist(engine::Song(engine::URI("music://song.wav"), (ops & 2) != 0, 1.0f));
    music->play();
    for (int i = 0; i < 6; ++i) {
        front.pump();
        if (const platform::MusicPlayer* player = music->delegate().player()) {
            const double now = player->currentTime();
            check(!std::isnan(now));
        }
        if (i == 2 && (ops & 4)) music->pause();
        if (i == 3) music->play();
    }
    if (ops & 8) music->next();
    front.pump();
    music->clearPlaylist();
    front.pump();
    return 0;
}
