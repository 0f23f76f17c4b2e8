#pragma once
// "Structure bombs" for the readers of outside bytes: for each bound a
// reader states in its header, the largest (deepest, widest) input the bound
// allows and the same plus one. The test asserts each outcome; the benchmark
// (bench/input_bounds_bench) loads each in a fresh process and prints its
// time and peak memory.

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "resources/Files.h"
#include "resources/FontFaces.h"
#include "resources/Image.h"
#include "resources/Manifest.h"
#include "resources/ObjReader.h"
#include "resources/SpriteSheet.h"
#include "support/Bomb.h"
#include "support/ImageWriter.h"
#include "support/TempFolder.h"

namespace bombs {

// ---- pictures ----

inline uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put32(Bytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A PNG that is only its header (and an empty data chunk and an end):
// enough to be refused by size.
// `interlace` 1 is Adam7.
inline Bytes pngHeaderOnly(uint32_t width, uint32_t height, uint8_t colorType,
                           uint8_t interlace = 0) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, colorType, 0, 0, interlace});
    pngChunk(out, "IHDR", ihdr);
    pngChunk(out, "IDAT", {}); // where the header's reading stops
    pngChunk(out, "IEND", {});
    return out;
}

inline void appendPNG(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void flushPNG(png_structp) {}

// Writes `height` copies of `row`; only plain data in this frame (libpng
// leaves it by longjmp on error).
inline bool writeFlatRows(png_structp png, png_infop info, uint32_t width, uint32_t height,
                          int colorType, png_bytep row, bool interlaced) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, row);
    png_write_end(png, info);
    return true;
}

// A flat picture `width` x `height` at `channels` as a PNG, written a row at
// a time (the picture is never in memory), Adam7 when `interlaced`.
inline Bytes flatPNG(int width, int height, int channels, bool interlaced = false) {
    static const int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                      PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    Bytes out;
    Bytes row(size_t(width) * size_t(channels), 77);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) {
        png_set_write_fn(png, &out, appendPNG, flushPNG);
        if (!writeFlatRows(png, info, uint32_t(width), uint32_t(height), kColorTypes[channels - 1],
                           row.data(), interlaced))
            out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// `file`, a real JPEG, with its frame header then claiming `width` x
// `height`: the decoder sizes its buffers from the header.
inline Bytes jpegClaiming(Bytes file, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) { // SOF0, SOF2
            file[i + 5] = uint8_t(height >> 8);
            file[i + 6] = uint8_t(height);
            file[i + 7] = uint8_t(width >> 8);
            file[i + 8] = uint8_t(width);
            break;
        }
    return file;
}

// A progressive grey JPEG claiming `width` x `height`: its coefficient
// buffers are sized from that.
inline Bytes progressiveJPEGClaiming(uint16_t width, uint16_t height) {
    return jpegClaiming(test::encodeJPEG(16, 16, 1, Bytes(256, 60), 90, true), width, height);
}

// The marker segments of a JPEG as [start, end) offsets, each scan with its
// coded data; the last is the end-of-image marker.
inline std::vector<std::pair<size_t, size_t>> jpegSegments(const Bytes& file) {
    std::vector<std::pair<size_t, size_t>> segments;
    size_t i = 2;
    while (i + 1 < file.size() && file[i] == 0xFF) {
        if (file[i + 1] == 0xD9) {
            segments.emplace_back(i, i + 2);
            break;
        }
        if (i + 3 >= file.size()) break;
        size_t end = i + 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
        if (file[i + 1] == 0xDA) // coded data runs to the next marker but a restart
            while (end + 1 < file.size() &&
                   !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] & 0xF8) != 0xD0))
                ++end;
        segments.emplace_back(i, end);
        i = end;
    }
    return segments;
}

// A flat progressive grey JPEG from the encoder (every AC band codes as one
// run of empty blocks), its segments, and the scan at segment `k` with the
// table segment before it, if any, as one piece.
inline Bytes flatProgressiveJPEG() {
    return test::encodeJPEG(16, 16, 1, Bytes(256, 60), 90, true);
}
inline Bytes jpegScanWithTable(const Bytes& file,
                               const std::vector<std::pair<size_t, size_t>>& segments, size_t k) {
    const bool table = k > 0 && file[segments[k - 1].first + 1] == 0xC4;
    const size_t from = table ? segments[k - 1].first : segments[k].first;
    return Bytes(file.begin() + long(from), file.begin() + long(segments[k].second));
}
// `file` with `piece` inserted `times` times before its end-of-image marker.
inline Bytes beforeTheEnd(const Bytes& file, const Bytes& piece, int times) {
    const size_t end = jpegSegments(file).back().first;
    Bytes out(file.begin(), file.begin() + long(end));
    for (int n = 0; n < times; ++n)
        out.insert(out.end(), piece.begin(), piece.end());
    out.insert(out.end(), file.begin() + long(end), file.end());
    return out;
}

// That JPEG with `scans` scans, at least the encoder's own: after them comes,
// as often as needed, a first scan of all AC coefficients at full precision
// (the encoder's first AC scan and its table, renumbered), which the
// progression allows again and again.
inline Bytes progressiveJPEGWithScans(int scans) {
    const Bytes file = flatProgressiveJPEG();
    const auto segments = jpegSegments(file);
    int count = 0;
    Bytes extra;
    for (size_t k = 0; k < segments.size(); ++k) {
        const size_t at = segments[k].first;
        if (file[at + 1] != 0xDA) continue;
        ++count;
        const bool firstAC = file[at + 7] > 0 && (file[at + 9] >> 4) == 0;
        if (!firstAC || !extra.empty()) continue;
        extra = jpegScanWithTable(file, segments, k);
        const size_t sos = extra.size() - (segments[k].second - at);
        extra[sos + 7] = 1;  // from the first AC coefficient
        extra[sos + 8] = 63; // to the last
        extra[sos + 9] = 0;  // at full precision
    }
    return beforeTheEnd(file, extra, scans - count);
}

// That JPEG with its final scan, a refinement to full precision, given twice:
// a pass the progression does not allow.
inline Bytes progressiveJPEGRepeatingItsLastScan() {
    const Bytes file = flatProgressiveJPEG();
    const auto segments = jpegSegments(file);
    return beforeTheEnd(file, jpegScanWithTable(file, segments, segments.size() - 2), 1);
}

inline bool loadPNG(const Bytes& bytes) {
    engine::Image image;
    return image.loadPNG(bytes);
}
inline bool loadJPEG(const Bytes& bytes) {
    engine::Image image;
    return image.loadJPEG(bytes);
}

// ---- sprite sheets ----

// `frames` frames, `animations` animations with `keys` key frames each,
// `pad` spaces after the object, `extra` as the member "x" (ignored).
inline Bytes sheet(size_t frames, size_t animations, size_t keys, size_t pad = 0,
                   const std::string& extra = "0") {
    std::string text = "{\"x\":" + extra + ",\"frames\":[";
    for (size_t i = 0; i < frames; ++i)
        text += (i ? ",{\"name\":\"f" : "{\"name\":\"f") + std::to_string(i) + "\"}";
    text += "],\"animations\":[";
    for (size_t a = 0; a < animations; ++a) {
        text +=
            (a ? ",{\"name\":\"a" : "{\"name\":\"a") + std::to_string(a) + "\",\"key_frames\":[";
        for (size_t k = 0; k < keys; ++k)
            text += k ? ",{\"frame\":\"f0\"}" : "{\"frame\":\"f0\"}";
        text += "]}";
    }
    text += "]}";
    text.append(pad, ' ');
    return bytesOf(text);
}

// A sheet padded with spaces to exactly `size` bytes.
inline Bytes sheetOfSize(size_t size) {
    Bytes text = sheet(1, 1, 1);
    text.resize(size, ' ');
    return text;
}

// `depth` arrays nested, as one JSON value.
inline std::string nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A JSON array of zeros `size` bytes long, as one JSON value.
inline std::string wideArray(size_t size) {
    std::string text = "[0";
    while (text.size() + 3 <= size)
        text += ",0";
    text += "]";
    return text;
}

inline bool loadSheet(const Bytes& bytes) {
    return engine::SpriteSheet::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
           nullptr;
}

// ---- meshes ----

// A triangle, then `positions` positions in all, then `triangles` faces in
// all, padded with a comment line to at least `size` bytes.
inline Bytes obj(size_t positions, size_t triangles, size_t size = 0) {
    std::string text = "vt 0 0 0\nvn 0 0 1\n";
    for (size_t i = 0; i < positions; ++i)
        text += "v 0 0 0\n";
    for (size_t i = 0; i < triangles; ++i)
        text += "f 1/1/1 1/1/1 1/1/1\n";
    if (text.size() < size) {
        text += "#";
        text.resize(size - 1, ' ');
        text += "\n";
    }
    return bytesOf(text);
}

inline bool loadObj(const Bytes& bytes) {
    return engine::parseObj(bytes).has_value();
}

// ---- the manifest ----

inline std::string manifestText(const std::string& extra, size_t pad) {
    std::string text = R"({"x":)" + extra +
                       R"(,"schemes":[{"scheme":"tex","path":"t","mode":"r","verify":false}]})";
    text.append(pad, ' ');
    return text;
}

inline Bytes manifestOfSize(size_t size) {
    std::string text = manifestText("0", 0);
    text.resize(size, ' ');
    return bytesOf(text);
}

inline bool loadManifest(const Bytes& bytes) {
    engine::Files::Manifest manifest;
    return manifest.parse(std::string(bytes.begin(), bytes.end()));
}

// ---- bundle folders ----

// Makes (or, with `remove`, takes down) `depth` folders "d" nested inside
// the folder `at` with a file "x.png" in the deepest, a level at a time:
// the whole path may be longer than the system takes.
inline void nestedFolders(int at, int depth, bool remove) {
    if (depth == 0) {
        if (remove) {
            unlinkat(at, "x.png", 0);
        } else {
            const int file = openat(at, "x.png", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (file >= 0) ::close(file);
        }
        return;
    }
    if (!remove) mkdirat(at, "d", 0700);
    const int next = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) return;
    nestedFolders(next, depth - 1, remove);
    ::close(next);
    if (remove) unlinkat(at, "d", AT_REMOVEDIR);
}

// A bundle whose scheme "b" holds a picture `depth` folders down (the text
// of the number); served or not.
inline bool loadAtDepth(const Bytes& bytes) {
    const int depth = std::stoi(std::string(bytes.begin(), bytes.end()));
    const zvtest::TempFolder root;
    std::filesystem::create_directories(root.file("b"));
    root.write("manifest.json", R"({"schemes":[{"scheme":"b","path":"b","mode":"r"}]})");
    const int scheme = ::open(root.file("b").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scheme < 0) return false;
    nestedFolders(scheme, depth, false);
    std::string relative;
    for (int i = 0; i < depth; ++i)
        relative += "d/";
    engine::Files& files = engine::Files::get();
    files.setResourceFolder(root.path());
    files.loadManifest("manifest.json");
    const bool served = files.getFile(engine::URI("b", relative + "x.png")) != nullptr;
    files.setResourceFolder("");
    nestedFolders(scheme, depth, true);
    ::close(scheme);
    return served;
}

// ---- fonts ----

// `font`, a TrueType font, in a WOFF container with its tables stored as
// they are (a table may be stored uncompressed).
inline Bytes woffOf(const Bytes& font) {
    const auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | font[at + size_t(i)];
        return v;
    };
    const auto put = [](Bytes& out, size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * (n - 1 - i)));
    };
    const uint32_t tables = get(4, 2);
    Bytes out(44 + 20 * size_t(tables), 0);
    uint32_t sfntSize = 12 + 16 * tables;
    for (uint32_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * size_t(t);
        const uint32_t offset = get(record + 8, 4);
        const uint32_t length = get(record + 12, 4);
        const size_t entry = 44 + 20 * size_t(t);
        put(out, entry, get(record, 4), 4); // tag
        put(out, entry + 4, uint32_t(out.size()), 4);
        put(out, entry + 8, length, 4);  // stored
        put(out, entry + 12, length, 4); // as it is
        put(out, entry + 16, get(record + 4, 4), 4);
        out.insert(out.end(), font.begin() + long(offset), font.begin() + long(offset + length));
        out.resize((out.size() + 3) & ~size_t(3), 0);
        sfntSize += (length + 3) & ~3u;
    }
    put(out, 0, 0x774F4646, 4); // "wOFF"
    put(out, 4, get(0, 4), 4);
    put(out, 8, uint32_t(out.size()), 4);
    put(out, 12, tables, 2);
    put(out, 16, sfntSize, 4);
    put(out, 20, 1, 2);
    return out;
}

// The bundle's font.
inline Bytes bundledFont() {
    std::ifstream in(ZV_DEFAULT_FONT_SOURCE, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font file loaded the way the text renderer loads it; selected or not.
inline bool loadFont(const Bytes& bytes) {
    // A name of its own each time: a face stays open under its name.
    static int loads = 0;
    const std::string name = "f" + std::to_string(++loads);
    const zvtest::TempFolder root;
    std::filesystem::create_directories(root.file("fonts"));
    root.write("fonts/" + name, std::string(bytes.begin(), bytes.end()));
    root.write("manifest.json", R"({"schemes":[{"scheme":"font","path":"fonts","mode":"r"}]})");
    engine::Files& files = engine::Files::get();
    files.setResourceFolder(root.path());
    files.loadManifest("manifest.json");
    const bool selected = engine::FontFaces::get().select(engine::URI("font", name));
    files.setResourceFolder("");
    return selected;
}

// ---- the table ----

inline std::vector<Bomb> resourceBombs() {
    using engine::Files;
    using engine::Image;
    using engine::SpriteSheet;
    const uint32_t side = uint32_t(Image::kMaxSide);
    const uint32_t rgbaRows = uint32_t(Image::kMaxBytes / (uint64_t(side) * 4));
    const size_t sheetText = SpriteSheet::kMaxTextBytes;
    const size_t manifestTextCap = Files::Manifest::kMaxBytes;
    return {
        {"png widest side", true, [=] { return flatPNG(int(side), 1, 1); }, loadPNG},
        {"png widest side + 1", false, [=] { return pngHeaderOnly(side + 1, 1, 0); }, loadPNG},
        {"png largest picture", true, [=] { return flatPNG(int(side), int(rgbaRows), 4); },
         loadPNG},
        {"png largest picture + 1 row", false, [=] { return pngHeaderOnly(side, rgbaRows + 1, 6); },
         loadPNG},
        {"jpeg progressive 2048x2048", true,
         [] { return test::encodeJPEG(2048, 2048, 1, Bytes(size_t(2048) * 2048, 60), 90, true); },
         loadJPEG},
        {"jpeg progressive, buffers over the cap", false,
         [] { return progressiveJPEGClaiming(11264, 11264); }, loadJPEG},
        {"jpeg most scans", true, [] { return progressiveJPEGWithScans(Image::kMaxJpegScans); },
         loadJPEG},
        {"jpeg most scans + 1", false,
         [] { return progressiveJPEGWithScans(Image::kMaxJpegScans + 1); }, loadJPEG},
        {"sheet most frames", true, [] { return sheet(SpriteSheet::kMaxFrames, 1, 1); }, loadSheet},
        {"sheet most frames + 1", false, [] { return sheet(SpriteSheet::kMaxFrames + 1, 1, 1); },
         loadSheet},
        {"sheet most animations", true, [] { return sheet(1, SpriteSheet::kMaxAnimations, 1); },
         loadSheet},
        {"sheet most animations + 1", false,
         [] { return sheet(1, SpriteSheet::kMaxAnimations + 1, 1); }, loadSheet},
        {"sheet most key frames", true, [] { return sheet(1, 2, SpriteSheet::kMaxKeyFrames / 2); },
         loadSheet},
        {"sheet most key frames + 1", false,
         [] { return sheet(1, 3, SpriteSheet::kMaxKeyFrames / 3 + 1); }, loadSheet},
        {"sheet longest text", true, [=] { return sheetOfSize(sheetText); }, loadSheet},
        {"sheet longest text + 1", false, [=] { return sheetOfSize(sheetText + 1); }, loadSheet},
        {"sheet deepest", true,
         [] { return sheet(1, 1, 1, 0, nested(SpriteSheet::kMaxDepth - 1)); }, loadSheet},
        {"sheet deepest + 1", false,
         [] { return sheet(1, 1, 1, 0, nested(SpriteSheet::kMaxDepth)); }, loadSheet},
        {"sheet widest array", true, [=] { return sheet(1, 1, 1, 0, wideArray(sheetText - 200)); },
         loadSheet},
        {"obj longest text", true, [] { return obj(3, 1, engine::kMaxObjBytes); }, loadObj},
        {"obj longest text + 1", false, [] { return obj(3, 1, engine::kMaxObjBytes + 1); },
         loadObj},
        {"obj most positions", true, [] { return obj(engine::kMaxObjListed, 1); }, loadObj},
        {"obj most positions + 1", false, [] { return obj(engine::kMaxObjListed + 1, 1); },
         loadObj},
        {"obj most faces", true, [] { return obj(3, engine::kMaxObjTriangles); }, loadObj},
        {"obj most faces + 1", false, [] { return obj(3, engine::kMaxObjTriangles + 1); }, loadObj},
        {"manifest longest text", true, [=] { return manifestOfSize(manifestTextCap); },
         loadManifest},
        {"manifest longest text + 1", false, [=] { return manifestOfSize(manifestTextCap + 1); },
         loadManifest},
        {"manifest deepest", true,
         [] { return bytesOf(manifestText(nested(Files::Manifest::kMaxDepth - 1), 0)); },
         loadManifest},
        {"manifest deepest + 1", false,
         [] { return bytesOf(manifestText(nested(Files::Manifest::kMaxDepth), 0)); }, loadManifest},
        {"manifest widest array", true,
         [=] { return bytesOf(manifestText(wideArray(manifestTextCap - 200), 0)); }, loadManifest},
        {"bundle folders deepest", true,
         [] { return bytesOf(std::to_string(Files::kMaxFolderDepth)); }, loadAtDepth},
        {"bundle folders deepest + 1", false,
         [] { return bytesOf(std::to_string(Files::kMaxFolderDepth + 1)); }, loadAtDepth},
        {"bundle folders 2000 deep", false, [] { return bytesOf("2000"); }, loadAtDepth},
        {"font truetype", true, bundledFont, loadFont},
        {"font in a woff container", false, [] { return woffOf(bundledFont()); }, loadFont},
    };
}

} // namespace bombs
