// The bundle's asset loaders at their real entry points: the input becomes a
// file in a scratch resource folder, served by the file layer from a
// read-only scheme, and is loaded the way the game loads it. The first byte
// picks the loader (picture by URI as PNG or JPEG, sprite sheet, font, file
// digest, stream), the kind of thing at the path: a regular file, a
// FIFO, a folder, or a link to a device, and how many folders down it lies
// (up to one past the listing's depth bound, where it is not served).
// Nothing may crash, hang or read past the loaders' bounds.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PathOfKind.h"
#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/FontFaces.h"
#include "resources/Image.h"
#include "resources/ObjReader.h"
#include "resources/SpriteSheet.h"

namespace {

namespace fs = std::filesystem;

std::string& root() {
    static std::string folder;
    return folder;
}

void check(bool condition) {
    if (!condition) std::abort();
}

// How many folders down the file lies, by the first byte's top two bits:
// none, one, the listing's depth bound, and one past it.
const int kDepths[] = {0, 1, engine::Files::kMaxFolderDepth, engine::Files::kMaxFolderDepth + 1};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/zv-fuzz-assets-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root() = pattern;
    fs::create_directories(root() + "/assets");
    std::FILE* manifest = std::fopen((root() + "/manifest.json").c_str(), "w");
    if (!manifest) std::abort();
    std::fputs(R"({"schemes":[{"scheme":"a","path":"assets","mode":"r","verify":false}]})",
               manifest);
    std::fclose(manifest);
    dbg::setSink([](const std::string&) {});
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(root(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int loader = data[0] % 8;
    const int kind = (data[0] >> 3) % fuzzsupport::kPathKinds;
    const int depth = kDepths[data[0] >> 6];
    static const char* const kNames[] = {"x.png", "x.jpg", "x.png.animation", "x.font",
                                         "x.bin", "x.bin", "x.obj",           "x.jpg"};
    std::string folders;
    for (int i = 0; i < depth; ++i)
        folders += "d/";
    const std::string relative = folders + kNames[loader];
    const std::string path = root() + "/assets/" + relative;
    std::error_code ignored;
    fs::remove_all(root() + "/assets", ignored);
    fs::create_directories(root() + "/assets/" + folders);
    fuzzsupport::makePathOfKind(path, kind, data + 1, size - 1);
    engine::Files& files = engine::Files::get();
    files.setResourceFolder(root());
    {
        // A folder past the depth bound is named on stderr at every load.
        const int saved = dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, 2);
        files.loadManifest("manifest.json");
        dup2(saved, 2);
        ::close(null);
        ::close(saved);
    }

    const engine::URI uri("a", relative);
    if (depth > engine::Files::kMaxFolderDepth) check(files.getFile(uri) == nullptr);
    switch (loader) {
    case 0:
    case 1:
    case 7: {
        const engine::Image image(uri);
        const auto& s = image.getSize();
        check(image.getData() == nullptr ||
              uint64_t(s.x) * uint64_t(s.y) * image.getBitsPerPixel() / 8 <=
                  engine::Image::kMaxBytes);
        break;
    }
    case 2: {
        std::shared_ptr<const engine::SpriteSheet> sheet;
        if (engine::SpriteSheet::load(sheet, uri))
            check(sheet->frames.size() <= engine::SpriteSheet::kMaxFrames);
        break;
    }
    case 3:
        engine::FontFaces::get().select(uri);
        break;
    case 4:
        engine::md5(files.getFile(uri));
        break;
    case 5:
        if (const engine::FilePtr file = files.getFile(uri)) {
            if (auto stream = file->openStream()) {
                char piece[64];
                check(stream->readAt(0, piece, sizeof piece) <= int64_t(sizeof piece));
            }
        }
        break;
    case 6:
        if (const engine::FilePtr file = files.getFile(uri)) {
            engine::Bytes bytes;
            file->getData(bytes, engine::kMaxObjBytes);
            engine::parseObj(bytes);
        }
        break;
    }
    return 0;
}
