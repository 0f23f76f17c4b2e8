// Pictures decoded from PNG and JPEG bytes and through the file layer. Every
// fixture is written by the test with libpng's and libjpeg's own writers (or
// assembled chunk by chunk where a writer would refuse the content).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/Image.h"

namespace {

using engine::Bytes;
using engine::Image;
using testing::ElementsAre;
using testing::HasSubstr;

// These are the exact log lines the decoders must emit. The tests compare whole lines, so any
// change to the decoders' wording has to be copied here.
const char* const kDepthMessage = "libpng error: bit depth must be 8!";
const char* const kPngFormatMessage = "libpng error: unsupported pixel format!";
const char* const kJpegFormatMessage = "libjpeg: unsupported pixel format!";

// Collects the debug log while alive.
class LogCapture {
public:
    // Each line sent to the debug log while the capture is alive is appended to lines. The sink is
    // scoped, so it detaches when the capture is destroyed.
    LogCapture() : m_sink([this](const std::string& line) { lines.push_back(line); }) {}
    // This member is declared before m_sink, so it is built before the sink can write into it and
    // destroyed only after the sink is gone. Swapping the two members would let the sink write
    // into a dead vector.
    std::vector<std::string> lines;

private:
    dbg::ScopedSink m_sink;
};

// Deterministic, position-dependent bytes (no two neighbours equal).
Bytes pattern(size_t count, int seed) {
    // Byte i is i*37 + seed*11 + 5, cut to eight bits. Neighbours therefore always differ by 37
    // modulo 256. Seed 0 gives 5, 42, 79, 116.
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 37 + size_t(seed) * 11 + 5);
    return bytes;
}

// Rows given top first, returned bottom first.
Bytes flipRows(const Bytes& topFirst, size_t stride) {
    Bytes out;
    // Copies one row at a time, starting from the end of the buffer. Eighteen bytes at stride 9
    // copy [9,18), then [0,9), and stop when end reaches 0. A short partial row at the front is
    // dropped.
    for (size_t end = topFirst.size(); end >= stride && end > 0; end -= stride)
        out.insert(out.end(), topFirst.begin() + long(end - stride), topFirst.begin() + long(end));
    return out;
}

bool isEmpty(const Image& image) {
    // An image counts as empty only when all four hold at once: zero width, zero height, zero
    // depth and no buffer. A failed resize or load must leave exactly that state.
    return image.getSize().x == 0 && image.getSize().y == 0 && image.getBitsPerPixel() == 0 &&
           image.getData() == nullptr;
}

// Either empty, or a decoded depth with positive sides and a buffer whose
// last byte can be read (ASan checks that read).
void expectConsistent(const Image& image) {
    // An empty image passes. Anything else must look like a real decode result.
    if (isEmpty(image)) return;
    const auto& size = image.getSize();
    const uint32_t bits = image.getBitsPerPixel();
    // Only the whole-byte depths a PNG or JPEG decode can produce are accepted here.
    ASSERT_TRUE(bits == 8 || bits == 16 || bits == 24 || bits == 32) << bits;
    ASSERT_GT(size.x, 0);
    ASSERT_GT(size.y, 0);
    ASSERT_NE(image.getData(), nullptr);
    // The volatile read stops the compiler from removing the access. A buffer shorter than
    // width*height*bits/8 then shows up as an ASan error instead of passing silently.
    const volatile uint8_t last = image.getData()[size_t(size.x) * size_t(size.y) * bits / 8 - 1];
    (void)last;
}

Bytes imageBytes(const Image& image) {
    // A null buffer yields no bytes, so comparing an empty image reads nothing.
    if (!image.getData()) return {};
    const auto& size = image.getSize();
    // Rows are tight, with no padding. For example, 5x7 at 32 bits is 140 bytes, and 8x1 at 1 bit
    // is a single byte.
    const size_t count = size_t(size.x) * size_t(size.y) * image.getBitsPerPixel() / 8;
    return Bytes(image.getData(), image.getData() + count);
}

// ---- PNG fixtures ----

struct PngSpec {
    // The defaults give a 1x1, 8-bit, non-interlaced grey picture with no palette or transparency.
    // Brace initialisers fill the fields by position: width, height, colour type, depth, then
    // interlace.
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    bool interlaced = false;
    int paletteSize = 0;       // palette entries (palette images only)
    bool transparency = false; // one transparent colour (grey and RGB) or entry (palette)
};

// Returns the samples per pixel for each PNG colour type. Palette and grey both fall to the
// default of one sample, an index or a grey value.
int channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

size_t pngStride(const PngSpec& spec) {
    // Bytes per row, rounded up to whole bytes. Width 9 with one channel at 1 bit gives (9 + 7) /
    // 8 = 2.
    return (size_t(spec.width) * size_t(channels(spec.colorType)) * size_t(spec.bitDepth) + 7) / 8;
}

// libpng's write callback. Each piece of encoded output is appended to the Bytes that writePng
// registered as the io pointer.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng needs a flush callback, but the output is already in memory, so there is nothing to
// flush.
void flushNothing(png_structp) {}

// Only plain data in this frame: libpng leaves it by longjmp on error.
bool writePngFrame(png_structp png, png_infop info, const PngSpec* spec, png_bytepp rows,
                   png_colorp palette, png_bytep alpha) {
    // A libpng error longjmps back here with a nonzero value, and the function reports false. The
    // caller still owns the structs and must destroy them.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(spec->width), png_uint_32(spec->height), spec->bitDepth,
                 spec->colorType, spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, spec->paletteSize);
    // One colour record serves both tRNS forms. libpng reads gray for grey images and red, green
    // and blue for RGB images.
    png_color_16 transparent{};
    transparent.gray = 3;
    transparent.red = 1;
    transparent.green = 2;
    transparent.blue = 3;
    // For a palette, the single alpha byte marks entry 0 as transparent and the colour record is
    // ignored. For grey and RGB, no alpha entries are passed and the colour record is the
    // transparent colour.
    if (spec->transparency)
        png_set_tRNS(png, info, alpha, spec->colorType == PNG_COLOR_TYPE_PALETTE ? 1 : 0,
                     &transparent);
    // The header, the rows and the end chunk must be written in this order. png_write_image runs
    // the Adam7 passes itself when interlacing is set.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// A PNG of `spec` whose rows, top first, are `pixels`.
Bytes writePng(const PngSpec& spec, const Bytes& pixels) {
    Bytes out;
    // No custom error handlers are installed, so libpng's defaults longjmp to the jump buffer that
    // writePngFrame sets.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    // Row pointers point straight into pixels, one pngStride apart, so pixels must hold at least
    // height*stride bytes. The const_cast only satisfies libpng's non-const row type.
    std::vector<png_bytep> rows(size_t(spec.height));
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = const_cast<png_bytep>(pixels.data()) + r * pngStride(spec);
    // The palette has at least one entry, so data() points at real storage even for specs without
    // a palette. Entry i is (i, 2i, 3i), cut to eight bits.
    std::vector<png_color> palette(size_t(std::max(spec.paletteSize, 1)));
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = png_color{uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)};
    // A one-entry alpha table, used only for a palette with transparency. It makes entry 0 fully
    // transparent.
    png_byte alpha = 0;
    const bool ok = writePngFrame(png, info, &spec, rows.data(), palette.data(), &alpha);
    png_destroy_write_struct(&png, &info);
    // A write failure records a nonfatal test failure and returns empty bytes, which any decoder
    // given them must refuse.
    EXPECT_TRUE(ok) << "fixture could not be written";
    return ok ? out : Bytes();
}

struct PngFixture {
    const char* name;
    PngSpec spec;
    // The depth expected after decoding: eight bits per sample times the number of channels.
    uint32_t bitsPerPixel; // expected depth
};

// The decodable fixtures; each one's pixels come from pattern(seed = index).
std::vector<PngFixture> decodablePngs() {
    // Left at the defaults, this spec is a single grey pixel. The other specs use positional
    // initialisers.
    PngSpec grey1;
    PngSpec grey{5, 3, PNG_COLOR_TYPE_GRAY};
    PngSpec greyAlpha{4, 3, PNG_COLOR_TYPE_GRAY_ALPHA};
    PngSpec rgb{3, 2, PNG_COLOR_TYPE_RGB};
    PngSpec rgba{7, 5, PNG_COLOR_TYPE_RGB_ALPHA};
    // 13x11 and 9x10 are not multiples of 8, so the Adam7 passes end in partial blocks at the
    // right and bottom edges.
    PngSpec interlacedGrey{13, 11, PNG_COLOR_TYPE_GRAY, 8, true};
    PngSpec interlacedRgba{13, 11, PNG_COLOR_TYPE_RGB_ALPHA, 8, true};
    PngSpec interlacedGreyAlpha{9, 10, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true};
    PngSpec rgbTrns{3, 2, PNG_COLOR_TYPE_RGB};
    rgbTrns.transparency = true;
    PngSpec greyTrns{4, 2, PNG_COLOR_TYPE_GRAY};
    greyTrns.transparency = true;
    return {
        {"grey 1x1", grey1, 8},
        {"grey 5x3", grey, 8},
        {"grey-alpha 4x3", greyAlpha, 16},
        {"rgb 3x2", rgb, 24},
        {"rgba 7x5", rgba, 32},
        {"interlaced grey 13x11", interlacedGrey, 8},
        {"interlaced rgba 13x11", interlacedRgba, 32},
        {"interlaced grey-alpha 9x10", interlacedGreyAlpha, 16},
        {"rgb with transparency chunk", rgbTrns, 24},
        {"grey with transparency chunk", greyTrns, 8},
    };
}

Bytes pixelsFor(const PngSpec& spec, int seed) {
    // Allocates exactly one stride per row, so writePng's row pointers stay inside the buffer.
    return pattern(pngStride(spec) * size_t(spec.height), seed);
}

// A chunk with its length and CRC.
Bytes pngChunk(const char* type, const Bytes& data) {
    // The CRC covers the four type bytes and the data, but not the length field.
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : body) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    Bytes out;
    // The layout is a big-endian length, the type, the data, then a big-endian CRC. That is 12
    // bytes of overhead, so an empty IEND chunk is 12 bytes long.
    const uint32_t length = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(length >> shift));
    out.insert(out.end(), body.begin(), body.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(crc >> shift));
    return out;
}

// The chunks of a PNG file as (type, data), in file order.
std::vector<std::pair<std::string, Bytes>> pngChunks(const Bytes& file) {
    std::vector<std::pair<std::string, Bytes>> chunks;
    // Starts after the 8-byte signature and stops when fewer than 12 bytes remain for a length, a
    // type and a CRC. A 13-byte IHDR at offset 8 puts the next chunk at offset 33. CRCs are not
    // checked here.
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                              size_t(file[at + 2]) << 8 | file[at + 3];
        chunks.emplace_back(
            std::string(file.begin() + long(at + 4), file.begin() + long(at + 8)),
            Bytes(file.begin() + long(at + 8), file.begin() + long(at + 8 + length)));
        at += 12 + length;
    }
    return chunks;
}

Bytes bigEndian32(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// A PNG whose header claims `width` x `height` RGBA but whose data is a few
// bytes of a valid zlib stream.
Bytes pngClaimingSize(uint32_t width, uint32_t height) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr = bigEndian32(width);
    const Bytes h = bigEndian32(height);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    // Bit depth 8 and colour type 6 (RGBA), followed by compression, filter and interlace methods,
    // all 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    const Bytes ihdrChunk = pngChunk("IHDR", ihdr);
    // zlib: a stored block holding one zero byte.
    const Bytes idat =
        pngChunk("IDAT", {0x78, 0x01, 0x01, 0x01, 0x00, 0xfe, 0xff, 0x00, 0x00, 0x01, 0x00, 0x01});
    const Bytes iend = pngChunk("IEND", {});
    file.insert(file.end(), ihdrChunk.begin(), ihdrChunk.end());
    file.insert(file.end(), idat.begin(), idat.end());
    file.insert(file.end(), iend.begin(), iend.end());
    return file;
}

// A `width` x `height` grey PNG of zero pixels whose zlib stream, in stored
// blocks, goes on for `tail` zero bytes past the picture before it ends.
Bytes pngWithDataPastThePicture(uint32_t width, uint32_t height, size_t tail) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr = bigEndian32(width);
    const Bytes h = bigEndian32(height);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    // Each grey row is one filter byte plus width pixels. So 300x20 needs 20 * 301 = 6020 bytes
    // before the tail begins.
    const size_t total = size_t(height) * (width + 1) + tail;
    Bytes zlib = {0x78, 0x01};
    for (size_t left = total; left > 0;) {
        // A stored block holds at most 65535 bytes. With a 1 MiB tail, the total is 1054596 bytes:
        // sixteen full blocks and one block of 6036.
        const size_t n = std::min<size_t>(left, 65535);
        // Each block starts with header byte 0 (stored, not final). Then come LEN, little-endian,
        // and NLEN, its ones' complement.
        zlib.insert(zlib.end(), {0x00, uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        zlib.insert(zlib.end(), n, 0);
        left -= n;
    }
    // An empty final stored block closes the stream: LEN is 0 and NLEN is 0xFFFF.
    zlib.insert(zlib.end(), {0x01, 0x00, 0x00, 0xff, 0xff});
    // Adler-32 over zero bytes works out simply. A stays 1, and B gains 1 per byte, so B is total
    // mod 65521 and the checksum is B << 16 | 1.
    const Bytes adler = bigEndian32(uint32_t(total % 65521) << 16 | 1); // of zero bytes
    zlib.insert(zlib.end(), adler.begin(), adler.end());
    // The whole stream goes into one IDAT chunk, however long it is.
    for (const Bytes& chunk : {pngChunk("IHDR", ihdr), pngChunk("IDAT", zlib), pngChunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// ---- JPEG fixtures ----

struct JpegSpec {
    int width = 16;
    int height = 16;
    // Sets both the byte layout of the input rows and input_components.
    J_COLOR_SPACE input = JCS_RGB;      // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    J_COLOR_SPACE stored = JCS_UNKNOWN; // the file's colour space; UNKNOWN keeps the default
    bool progressive = false;
};

// Grey has one component and CMYK has four. Every other space is treated as three.
int jpegComponents(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
}

// A JPEG of `spec` (quality 95, no chroma subsampling) from rows top first.
Bytes writeJpeg(const JpegSpec& spec, const Bytes& pixels) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows buffer itself and fills in size when compression finishes.
    // The bytes are copied out before std::free releases the buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(spec.width);
    cinfo.image_height = JDIMENSION(spec.height);
    cinfo.input_components = jpegComponents(spec.input);
    cinfo.in_color_space = spec.input;
    // The defaults depend on in_color_space, so that field must be set first. The defaults also
    // choose the stored colour space the file keeps when stored is UNKNOWN.
    jpeg_set_defaults(&cinfo);
    if (spec.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, spec.stored);
    // Runs after jpeg_set_colorspace, which rewrites the component settings. Giving every
    // component 1x1 sampling means chroma is not subsampled, so each 8x8 quadrant keeps its own
    // colour.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    // TRUE forces quantisation values that stay within baseline limits.
    jpeg_set_quality(&cinfo, 95, TRUE);
    // Switches to libjpeg's default progressive scan script, so the file holds several SOS
    // segments rather than one.
    if (spec.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(spec.width) * size_t(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are read top first, one stride apart. pixels must cover width * components * height
        // bytes.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) + cinfo.next_scanline * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

struct Rgb {
    uint8_t r, g, b;
};

// A 16x16 picture: top-left red, top-right green, bottom-left blue,
// bottom-right white (one 8x8 block each, so the colours do not bleed).
const Rgb kQuadrants[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};

// Rows go top first. components 4 writes four bytes per pixel and any other value writes three RGB
// bytes, so the 16x16 result is 1024 or 768 bytes.
Bytes quadrantPixels(int components) {
    Bytes pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgb& c = kQuadrants[y / 8][x / 8];
            if (components == 4) // CMYK; only the layout matters (the file is refused)
                pixels.insert(pixels.end(),
                              {uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), 255});
            else
                pixels.insert(pixels.end(), {c.r, c.g, c.b});
        }
    return pixels;
}

// 16x8 grey: left half 40, right half 200.
Bytes greyPixels() {
    // Row-major and top first: 128 bytes in all.
    Bytes pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back(x < 8 ? 40 : 200);
    return pixels;
}

Bytes colourJpeg(bool progressive = false, J_COLOR_SPACE stored = JCS_UNKNOWN) {
    // The default JpegSpec is 16x16, RGB input.
    JpegSpec spec;
    spec.progressive = progressive;
    spec.stored = stored;
    return writeJpeg(spec, quadrantPixels(3));
}

Bytes greyJpeg() {
    JpegSpec spec;
    spec.height = 8;
    spec.input = JCS_GRAYSCALE;
    return writeJpeg(spec, greyPixels());
}

bool within(int actual, int expected, int tolerance = 8) {
    // JPEG is lossy, so values are compared with a tolerance. The default allows 8 of 255 per
    // sample, enough at quality 95.
    return std::abs(actual - expected) <= tolerance;
}

// Pixel (x, y) of a 24-bit image, y counted from the bottom row.
Rgb rgbAt(const Image& image, int x, int y) {
    // Rows are tight at three bytes per pixel, so pixel (x, y) starts at (y*width + x)*3. This is
    // only valid for 24-bit images.
    const uint8_t* p = image.getData() + (size_t(y) * size_t(image.getSize().x) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

// Offsets of the height and width fields of the first SOF marker.
size_t sofSizeOffset(const Bytes& jpeg) {
    // Finds the first baseline (C0) or progressive (C2) start-of-frame marker. Two length bytes
    // and a precision byte follow it, so the height is at i+5 and the width at i+7. Returning 0
    // means no marker was found, since matches start at offset 2.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 5;
    return 0;
}

// The [begin, end) ranges of the scans' coded data: from the end of each SOS
// segment to the next marker (a 0xFF followed by neither 0x00 nor a restart
// code).
std::vector<std::pair<size_t, size_t>> scanData(const Bytes& jpeg) {
    std::vector<std::pair<size_t, size_t>> scans;
    for (size_t i = 2; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA) continue;
        // The segment length counts its own two bytes, so coded data begins exactly length bytes
        // after i+2.
        const size_t begin = i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
        size_t end = begin;
        // FF 00 is a stuffed data byte, and FF D0 to FF D7 are restart markers; both belong to the
        // scan. Any other FF pair ends it.
        while (end + 1 < jpeg.size() &&
               !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
            ++end;
        scans.emplace_back(begin, end);
        // Sets i so that the loop's ++i lands on the marker that ended this scan, which is where
        // the search for the next SOS resumes.
        i = end - 1;
    }
    return scans;
}

Bytes withJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
    // Works on a copy. Height and width are written big-endian in that order, height first,
    // matching the SOF layout.
    const size_t at = sofSizeOffset(jpeg);
    EXPECT_NE(at, 0u);
    jpeg[at] = uint8_t(height >> 8);
    jpeg[at + 1] = uint8_t(height);
    jpeg[at + 2] = uint8_t(width >> 8);
    jpeg[at + 3] = uint8_t(width);
    return jpeg;
}

// ---- resize ----

TEST(Image, DefaultIsEmpty) {
    const Image image;
    // A default-built image must already satisfy every condition of the empty state.
    EXPECT_TRUE(isEmpty(image));
}

TEST(Image, ResizeMakesZeroFilledTightRows) {
    struct Case {
        int width, height;
        uint32_t bits;
        size_t bytes;
    };
    const Case cases[] = {
        {2, 3, 24, 18},  {1, 1, 8, 1},
        {5, 7, 32, 140}, {8, 1, 1, 1},
        {3, 5, 16, 30},  {Image::kMaxSide, 1, 32, 65536},
        {1, 4, 2, 1},    {1, Image::kMaxSide, 8, 16384},
    };
    for (const Case& c : cases) {
        Image image;
        // Each case starts from a loaded 3x3 RGB picture, so resize must throw away the old pixels
        // and zero-fill the new buffer.
        ASSERT_TRUE(image.loadPNG(writePng(PngSpec{3, 3, PNG_COLOR_TYPE_RGB}, pattern(27, 1))));
        EXPECT_TRUE(image.resize(Vector2<int>(c.width, c.height), c.bits));
        EXPECT_EQ(image.getSize().x, c.width);
        EXPECT_EQ(image.getSize().y, c.height);
        EXPECT_EQ(image.getBitsPerPixel(), c.bits);
        // Bytes(c.bytes, 0) is c.bytes zeros. In the {1, 4, 2} case, four 2-bit pixels fill
        // exactly one byte.
        EXPECT_EQ(imageBytes(image), Bytes(c.bytes, 0)) << c.width << "x" << c.height;
    }
}

TEST(Image, ResizeToABadSizeLeavesTheImageEmpty) {
    struct Case {
        int width, height;
        uint32_t bits;
        bool logged; // over a cap (the others are silent)
    };
    // Non-positive sides, and depths that leave a partial byte, fail without logging. Only sizes
    // over a cap are expected to log one line.
    const Case cases[] = {
        {0, 5, 8, false},
        {5, 0, 8, false},
        {-1, 3, 8, false},
        {3, -1, 8, false},
        {INT_MIN, INT_MIN, 32, false},
        {3, 3, 1, false},  // 9 bits: not whole bytes
        {5, 1, 12, false}, // 60 bits
        {4, 4, 0, false},  // no depth, no bytes
        {Image::kMaxSide + 1, 1, 8, true},
        {1, Image::kMaxSide + 1, 8, true},
        {INT_MAX, INT_MAX, 32, true},
        {Image::kMaxSide, Image::kMaxSide, 16, true}, // 512 MiB
        {Image::kMaxSide, Image::kMaxSide, UINT32_MAX, true},
    };
    for (const Case& c : cases) {
        Image image;
        // The image is made non-empty first, so the test shows that a failed resize also clears
        // earlier content.
        ASSERT_TRUE(image.resize(Vector2<int>(2, 2), 32));
        // The capture starts after the setup resize, so only lines from the failing call are
        // counted.
        LogCapture log;
        EXPECT_FALSE(image.resize(Vector2<int>(c.width, c.height), c.bits));
        EXPECT_TRUE(isEmpty(image)) << c.width << "x" << c.height << "@" << c.bits;
        EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.width << "x" << c.height;
    }
}

// ---- PNG ----

TEST(ImagePng, DecodesEachSupportedLayoutBottomRowFirst) {
    const std::vector<PngFixture> fixtures = decodablePngs();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const PngFixture& f = fixtures[i];
        // The seed is the fixture's index, so each fixture is filled with different bytes.
        const Bytes pixels = pixelsFor(f.spec, int(i));
        Image image;
        LogCapture log;
        ASSERT_TRUE(image.loadPNG(writePng(f.spec, pixels))) << f.name;
        EXPECT_EQ(image.getSize().x, f.spec.width) << f.name;
        EXPECT_EQ(image.getSize().y, f.spec.height) << f.name;
        EXPECT_EQ(image.getBitsPerPixel(), f.bitsPerPixel) << f.name;
        // The decoder must return the file's rows in reverse order with identical bytes: no
        // padding and no conversion.
        EXPECT_EQ(imageBytes(image), flipRows(pixels, pngStride(f.spec))) << f.name;
        EXPECT_TRUE(log.lines.empty()) << f.name << ": " << log.lines.front();
    }
}

TEST(ImagePng, ThreeByTwoRgbStartsWithTheBottomRow) {
    // Top row 1..9, bottom row 11..19.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    Image image;
    ASSERT_TRUE(image.loadPNG(writePng(PngSpec{3, 2, PNG_COLOR_TYPE_RGB}, pixels)));
    EXPECT_EQ(imageBytes(image),
              Bytes({11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ImagePng, InterlacedDecodesLikeItsPlainTwin) {
    for (int type : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                     PNG_COLOR_TYPE_RGB_ALPHA}) {
        // 17x9 leaves partial Adam7 blocks. The colour type's value doubles as the pattern seed.
        PngSpec spec{17, 9, type};
        const Bytes pixels = pixelsFor(spec, type);
        Image plain, interlaced;
        ASSERT_TRUE(plain.loadPNG(writePng(spec, pixels)));
        spec.interlaced = true;
        ASSERT_TRUE(interlaced.loadPNG(writePng(spec, pixels)));
        EXPECT_EQ(imageBytes(interlaced), imageBytes(plain)) << "colour type " << type;
    }
}

TEST(ImagePng, UnsupportedLayoutsGiveEmptyImageAndTheirLogLines) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<std::string> lines;
    };
    // Palette images are encoded correctly but must still be refused, through the format check and
    // not the depth check.
    PngSpec palette8{4, 4, PNG_COLOR_TYPE_PALETTE, 8};
    palette8.paletteSize = 256;
    PngSpec palette4{4, 4, PNG_COLOR_TYPE_PALETTE, 4};
    palette4.paletteSize = 16;
    PngSpec paletteTrns = palette8;
    paletteTrns.transparency = true;
    const Case cases[] = {
        {"16-bit grey", {3, 2, PNG_COLOR_TYPE_GRAY, 16}, {kDepthMessage}},
        {"16-bit rgba", {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16}, {kDepthMessage}},
        {"16-bit grey-alpha", {3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {kDepthMessage}},
        {"1-bit grey", {9, 2, PNG_COLOR_TYPE_GRAY, 1}, {kDepthMessage}},
        {"4-bit grey", {3, 2, PNG_COLOR_TYPE_GRAY, 4}, {kDepthMessage}},
        {"8-bit palette", palette8, {kPngFormatMessage}},
        {"palette with transparency", paletteTrns, {kPngFormatMessage}},
        {"4-bit palette", palette4, {kDepthMessage, kPngFormatMessage}},
    };
    for (const Case& c : cases) {
        const Bytes file = writePng(c.spec, pixelsFor(c.spec, 3));
        Image image;
        // The image is made non-empty first, so a refused file must clear it.
        ASSERT_TRUE(image.resize(Vector2<int>(2, 2), 8));
        LogCapture log;
        EXPECT_FALSE(image.loadPNG(file)) << c.name;
        EXPECT_TRUE(isEmpty(image)) << c.name;
        // The lines must match exactly and in order. The 4-bit palette case expects the depth
        // message followed by the format message.
        EXPECT_EQ(log.lines, c.lines) << c.name;
    }
}

TEST(ImagePng, TruncatedAtAnyLengthGivesEmptyImage) {
    const std::vector<PngFixture> fixtures = decodablePngs();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const Bytes file = writePng(fixtures[i].spec, pixelsFor(fixtures[i].spec, int(i)));
        // Tries every proper prefix, from zero bytes up to one byte short of the whole file.
        for (size_t length = 0; length < file.size(); ++length) {
            Image image;
            ASSERT_TRUE(image.resize(Vector2<int>(1, 1), 8));
            EXPECT_FALSE(image.loadPNG(Bytes(file.begin(), file.begin() + long(length))))
                << fixtures[i].name << " cut at " << length;
            EXPECT_TRUE(isEmpty(image)) << fixtures[i].name << " cut at " << length;
        }
    }
}

TEST(ImagePng, ReadPastTheEndIsLoggedAsALibraryError) {
    const Bytes file = writePng(PngSpec{3, 2, PNG_COLOR_TYPE_RGB}, pattern(18, 0));
    Image image;
    LogCapture log;
    // The last byte of the file is part of IEND's CRC, so only the final read runs short.
    EXPECT_FALSE(image.loadPNG(Bytes(file.begin(), file.end() - 1)));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("libpng error: "));
}

TEST(ImagePng, PixelDataEndingEarlyGivesEmptyImage) {
    // Well-formed chunks (valid CRCs, closed by IEND) whose compressed pixel
    // data stops short of the last row.
    const PngSpec spec{7, 5, PNG_COLOR_TYPE_RGB_ALPHA};
    const Bytes file = writePng(spec, pixelsFor(spec, 6));
    const auto chunks = pngChunks(file);
    // For this spec the writer emits IHDR and then a single IDAT, with no PLTE or tRNS between
    // them.
    ASSERT_EQ(chunks[1].first, "IDAT");
    const Bytes& idat = chunks[1].second;
    // Keeping 2 bytes leaves only the zlib header. Keeping size-5 drops the four-byte Adler-32
    // checksum and one more byte.
    for (size_t keep : {size_t(2), idat.size() / 2, idat.size() - 5}) {
        Bytes cut(file.begin(), file.begin() + 8);
        for (const auto& chunk : chunks) {
            // Every chunk is re-encoded with a fresh CRC. Any failure can then only come from the
            // stream ending early.
            const Bytes data = chunk.first == "IDAT"
                                   ? Bytes(chunk.second.begin(), chunk.second.begin() + long(keep))
                                   : chunk.second;
            const Bytes encoded = pngChunk(chunk.first.c_str(), data);
            cut.insert(cut.end(), encoded.begin(), encoded.end());
        }
        Image image;
        EXPECT_FALSE(image.loadPNG(cut)) << "kept " << keep << " of " << idat.size();
        EXPECT_TRUE(isEmpty(image));
    }
}

TEST(ImagePng, EveryDamagedByteKeepsTheImageConsistent) {
    const std::vector<PngFixture> fixtures = decodablePngs();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const Bytes file = writePng(fixtures[i].spec, pixelsFor(fixtures[i].spec, int(i)));
        for (size_t at = 0; at < file.size(); ++at)
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes damaged = file;
                damaged[at] ^= flip;
                Image image;
                // The result is ignored because either outcome is acceptable; only the resulting
                // state is checked.
                image.loadPNG(damaged);
                expectConsistent(image);
            }
    }
}

// With its last row libpng inflates the rest of the stream, which a tail of
// compressed zeros can make a thousand times the file. A short tail is let
// pass, as libpng does (with a warning); a long one fails the picture.
TEST(ImagePng, CompressedDataGoingOnPastThePictureIsBounded) {
    const struct {
        size_t tail;
        bool loads;
    } cases[] = {{0, true}, {4096, true}, {size_t(1) << 20, false}};
    for (const auto& c : cases) {
        LogCapture log;
        Image image;
        EXPECT_EQ(image.loadPNG(pngWithDataPastThePicture(300, 20, c.tail)), c.loads) << c.tail;
        // On failure the size must go back to the default zero vector.
        EXPECT_EQ(image.getSize(), c.loads ? Vector2<int>(300, 20) : Vector2<int>()) << c.tail;
        if (!c.loads) {
            EXPECT_THAT(log.lines, testing::Contains(
                                       "libpng error: compressed data goes on past the picture"));
        }
    }
}

// Ancillary chunks are skipped unread (only their CRC is checked): a text
// or profile chunk is never inflated, so one whose compressed data is damaged
// goes unnoticed. Inflated, a thousand such chunks of a few kilobytes each
// cost seconds.
TEST(ImagePng, CompressedAncillaryChunksAreNotInflated) {
    // A zlib header followed by bytes that inflate cannot accept.
    const Bytes damaged = {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff};
    const auto with = [&](const Bytes& head) {
        Bytes data = head;
        data.insert(data.end(), damaged.begin(), damaged.end());
        return data;
    };
    // Each head holds the fields that come before the compressed data. For zTXt: keyword,
    // separator, method 0. For iTXt: keyword, separator, compression flag 1, method 0, then empty
    // language and translated keyword. For iCCP: profile name, separator, method 0.
    const std::pair<const char*, Bytes> chunks[] = {
        {"zTXt", with({'k', 0, 0})},
        {"iTXt", with({'k', 0, 1, 0, 0, 0})},
        {"iCCP", with({'p', 0, 0})},
    };
    for (const auto& chunk : chunks) {
        Bytes file = writePng(PngSpec{2, 2, PNG_COLOR_TYPE_GRAY}, pattern(4, 1));
        const Bytes encoded = pngChunk(chunk.first, chunk.second);
        // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk.
        file.insert(file.begin() + 33, encoded.begin(), encoded.end()); // after IHDR
        LogCapture log;
        Image image;
        EXPECT_TRUE(image.loadPNG(file)) << chunk.first;
        // Not a single log line is allowed, not even a warning.
        EXPECT_EQ(log.lines, std::vector<std::string>()) << chunk.first;
    }
}

TEST(ImagePng, CorruptChunkGivesEmptyImage) {
    Bytes file = writePng(PngSpec{7, 5, PNG_COLOR_TYPE_RGB_ALPHA}, pattern(140, 2));
    // A byte of the compressed pixel data, past the two-byte zlib header.
    const auto idat =
        std::search(file.begin(), file.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
    ASSERT_NE(idat, file.end());
    // The chunk's CRC no longer matches. The test needs only the refusal, whichever check catches
    // it.
    idat[6] ^= 0x55;
    Image image;
    EXPECT_FALSE(image.loadPNG(file));
    EXPECT_TRUE(isEmpty(image));
}

TEST(ImagePng, NotAPngGivesEmptyImage) {
    // The inputs are: nothing, one signature byte, arbitrary bytes, a JPEG, and a bare signature
    // with no chunks.
    const Bytes cases[] = {
        {}, {0x89}, pattern(64, 9), greyJpeg(), Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
    };
    for (const Bytes& bytes : cases) {
        Image image;
        EXPECT_FALSE(image.loadPNG(bytes)) << bytes.size() << " bytes";
        EXPECT_TRUE(isEmpty(image));
    }
}

TEST(ImagePng, OversizedHeaderGivesEmptyImageWithoutDecoding) {
    // Each header's IDAT holds a single zero byte. A decoder that trusted the header and allocated
    // for it would only later find the data missing.
    const std::pair<uint32_t, uint32_t> sizes[] = {
        {100000, 100000},
        {65535, 65535},
        {Image::kMaxSide + 1, 1},
        {1, Image::kMaxSide + 1},
        {Image::kMaxSide, Image::kMaxSide}, // 1 GiB at 32 bits per pixel
    };
    for (const auto& size : sizes) {
        Image image;
        LogCapture log;
        EXPECT_FALSE(image.loadPNG(pngClaimingSize(size.first, size.second)));
        EXPECT_TRUE(isEmpty(image));
        // Each case must log a line that calls the size too large.
        EXPECT_THAT(log.lines, testing::Contains(HasSubstr("too large")))
            << size.first << "x" << size.second;
    }
}

TEST(ImagePng, LongestSideIsAcceptedAndOneMoreIsNot) {
    for (int width : {Image::kMaxSide, Image::kMaxSide + 1}) {
        const PngSpec spec{width, 2, PNG_COLOR_TYPE_GRAY};
        const Bytes pixels = pixelsFor(spec, 4);
        Image image;
        EXPECT_EQ(image.loadPNG(writePng(spec, pixels)), width <= Image::kMaxSide);
        if (width <= Image::kMaxSide) {
            // 8-bit grey rows are width bytes long, so width is the flip stride.
            EXPECT_EQ(imageBytes(image), flipRows(pixels, size_t(width)));
        } else {
            EXPECT_TRUE(isEmpty(image));
        }
    }
}

TEST(ImagePng, LibraryMessagesGoToTheLogNotStderr) {
    // A valid picture with a damaged ancillary chunk (a warning) and a
    // truncated one (an error).
    Bytes withBadText = writePng(PngSpec{2, 2, PNG_COLOR_TYPE_GRAY}, pattern(4, 1));
    // A tEXt chunk with keyword 'k', a separator and value 'v'. Flipping its last byte breaks its
    // CRC.
    Bytes text = pngChunk("tEXt", {'k', 0, 'v'});
    text.back() ^= 0xFF;
    // end() - 12 is the start of the 12-byte IEND chunk, so the text chunk goes just before it.
    withBadText.insert(withBadText.end() - 12, text.begin(), text.end());
    // Forty bytes hold the signature and IHDR (33 bytes) plus 7 bytes of the chunk that follows.
    const Bytes truncated(withBadText.begin(), withBadText.begin() + 40);

    LogCapture log;
    // Both loads run while stderr is captured, and the captured text must be empty.
    testing::internal::CaptureStderr();
    Image good, bad;
    EXPECT_TRUE(good.loadPNG(withBadText));
    EXPECT_FALSE(bad.loadPNG(truncated));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(log.lines, testing::Contains(HasSubstr("libpng warning: ")));
    EXPECT_THAT(log.lines, testing::Contains(HasSubstr("libpng error: ")));
}

// ---- JPEG ----

TEST(ImageJpeg, ColourDecodesToRgbBottomRowFirst) {
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"baseline", colourJpeg()},
        {"progressive", colourJpeg(true)},
        {"stored as RGB", colourJpeg(false, JCS_RGB)},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(image.loadJPEG(c.file)) << c.name;
        ASSERT_EQ(image.getSize().x, 16);
        ASSERT_EQ(image.getSize().y, 16);
        ASSERT_EQ(image.getBitsPerPixel(), 24u);
        // Centres of the quadrants; image row 0 is the picture's bottom row.
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const Rgb want = kQuadrants[qy][qx];
                // Sampling at qx*8+4 hits the centre of each quadrant. 15 minus the picture row
                // converts it to an image row, since image rows run bottom first.
                const Rgb got = rgbAt(image, qx * 8 + 4, 15 - (qy * 8 + 4));
                EXPECT_TRUE(within(got.r, want.r) && within(got.g, want.g) && within(got.b, want.b))
                    << c.name << " quadrant " << qx << "," << qy << ": " << int(got.r) << " "
                    << int(got.g) << " " << int(got.b);
            }
    }
}

TEST(ImageJpeg, GreyDecodesToEightBitsPerPixel) {
    Image image;
    ASSERT_TRUE(image.loadJPEG(greyJpeg()));
    EXPECT_EQ(image.getSize().x, 16);
    EXPECT_EQ(image.getSize().y, 8);
    EXPECT_EQ(image.getBitsPerPixel(), 8u);
    const uint8_t* p = image.getData();
    for (int y = 0; y < 8; ++y) {
        // Columns 2 and 13 sit well inside the 40 and 200 halves, away from the edge at column 8.
        EXPECT_TRUE(within(p[y * 16 + 2], 40)) << int(p[y * 16 + 2]);
        EXPECT_TRUE(within(p[y * 16 + 13], 200)) << int(p[y * 16 + 13]);
    }
}

TEST(ImageJpeg, RowsGoBottomFirst) {
    // Top row black, the rest white: the last image row is the dark one.
    JpegSpec spec;
    spec.width = 8;
    spec.height = 16;
    spec.input = JCS_GRAYSCALE;
    Bytes pixels(8 * 16, 255);
    // The first 64 bytes are the top eight rows. At height 16 the black rows fill their own row of
    // 8x8 blocks.
    std::fill(pixels.begin(), pixels.begin() + 8 * 8, 0);
    Image image;
    ASSERT_TRUE(image.loadJPEG(writeJpeg(spec, pixels)));
    EXPECT_TRUE(within(image.getData()[0], 255));
    // Offset 8*15 is the start of the last image row, which is the picture's top row.
    EXPECT_TRUE(within(image.getData()[8 * 15], 0));
}

TEST(ImageJpeg, CmykAndYcckGiveEmptyImageAndLog) {
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        JpegSpec spec;
        spec.input = JCS_CMYK;
        spec.stored = stored;
        const Bytes file = writeJpeg(spec, quadrantPixels(4));
        Image image;
        ASSERT_TRUE(image.resize(Vector2<int>(2, 2), 8));
        LogCapture log;
        EXPECT_FALSE(image.loadJPEG(file)) << stored;
        EXPECT_TRUE(isEmpty(image));
        // Exactly one log line: the format message.
        EXPECT_THAT(log.lines, ElementsAre(kJpegFormatMessage));
    }
}

TEST(ImageJpeg, TruncatedGivesEmptyImage) {
    const Bytes files[] = {colourJpeg(), colourJpeg(true), greyJpeg()};
    for (const Bytes& file : files)
        for (size_t length = 0; length < file.size(); ++length) {
            Image image;
            ASSERT_TRUE(image.resize(Vector2<int>(1, 1), 8));
            EXPECT_FALSE(image.loadJPEG(Bytes(file.begin(), file.begin() + long(length))))
                << "cut at " << length << " of " << file.size();
            // The image was made non-empty first, so each failure must clear it.
            EXPECT_TRUE(isEmpty(image)) << "cut at " << length;
        }
}

TEST(ImageJpeg, CodedDataEndingEarlyGivesEmptyImage) {
    // Each scan's coded data cut in the middle and the file then properly
    // closed by an end marker: the library would fill the rest of the picture
    // with grey. (A progressive file cut between scans is a valid file.)
    const Bytes files[] = {colourJpeg(), colourJpeg(true), greyJpeg()};
    for (const Bytes& file : files) {
        const std::vector<std::pair<size_t, size_t>> scans = scanData(file);
        ASSERT_FALSE(scans.empty());
        for (const auto& scan : scans) {
            // A scan shorter than two bytes has no middle to cut at.
            if (scan.second - scan.first < 2) continue;
            // Cuts at the midpoint of the scan's coded data, then appends an EOI marker (FF D9).
            Bytes cut(file.begin(), file.begin() + long((scan.first + scan.second) / 2));
            cut.insert(cut.end(), {0xFF, 0xD9});
            Image image;
            LogCapture log;
            EXPECT_FALSE(image.loadJPEG(cut)) << "scan " << scan.first << ".." << scan.second;
            EXPECT_TRUE(isEmpty(image));
        }
    }
}

TEST(ImageJpeg, LargeHeaderOverATinyScanGivesEmptyImage) {
    // 4096 x 4096 grey fits the caps; its few bytes of coded data end at once.
    const Bytes file = withJpegSize(greyJpeg(), 4096, 4096);
    Image image;
    EXPECT_FALSE(image.loadJPEG(file));
    EXPECT_TRUE(isEmpty(image));
}

TEST(ImageJpeg, EveryDamagedByteKeepsTheProcessAndTheImageSound) {
    const Bytes files[] = {colourJpeg(), colourJpeg(true), greyJpeg()};
    for (const Bytes& file : files)
        for (size_t at = 0; at < file.size(); ++at)
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes damaged = file;
                damaged[at] ^= flip;
                Image image;
                image.loadJPEG(damaged);
                expectConsistent(image);
            }
}

TEST(ImageJpeg, NotAJpegGivesEmptyImage) {
    const Bytes cases[] = {
        {},
        {0xFF},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xD9},
        pattern(64, 7),
        writePng(PngSpec{2, 2, PNG_COLOR_TYPE_GRAY}, pattern(4, 0)),
    };
    for (const Bytes& bytes : cases) {
        Image image;
        EXPECT_FALSE(image.loadJPEG(bytes)) << bytes.size() << " bytes";
        EXPECT_TRUE(isEmpty(image));
    }
}

TEST(ImageJpeg, OversizedHeaderGivesEmptyImage) {
    struct Case {
        Bytes file;
        uint16_t width, height;
    };
    // Covers sides over the cap one at a time, both sides over together, and totals too large in
    // baseline and progressive form.
    const Case cases[] = {
        {greyJpeg(), 65500, 65500},
        {greyJpeg(), Image::kMaxSide + 1, 8},
        {colourJpeg(), 16, Image::kMaxSide + 1},
        {colourJpeg(), 16000, 16000}, // 768 MB of RGB
        {colourJpeg(true), 16000, 16000},
    };
    for (const Case& c : cases) {
        Image image;
        LogCapture log;
        EXPECT_FALSE(image.loadJPEG(withJpegSize(c.file, c.width, c.height)));
        EXPECT_TRUE(isEmpty(image));
        EXPECT_THAT(log.lines, testing::Contains(HasSubstr("too large")))
            << c.width << "x" << c.height;
    }
}

TEST(ImageJpeg, ProgressiveBufferBeyondTheByteCapIsRefusedByTheLibrary) {
    // 16000 x 16000 grey fits the image cap (256 MB), but a progressive file
    // keeps two bytes per coefficient (512 MB) inside the library: refused
    // before that is allocated, rather than failing later on the missing data.
    JpegSpec spec;
    spec.input = JCS_GRAYSCALE;
    spec.progressive = true;
    // 256 bytes is one sample per pixel of the default 16x16 grey picture.
    const Bytes file = withJpegSize(writeJpeg(spec, Bytes(256, 77)), 16000, 16000);
    Image image;
    LogCapture log;
    EXPECT_FALSE(image.loadJPEG(file));
    EXPECT_TRUE(isEmpty(image));
    EXPECT_THAT(log.lines, testing::Contains(HasSubstr("Backing store not supported")));
}

TEST(ImageJpeg, WrittenLongestSideDecodesAndOneMoreDoesNot) {
    for (int width : {Image::kMaxSide, Image::kMaxSide + 1}) {
        JpegSpec spec;
        spec.width = width;
        spec.height = 1;
        spec.input = JCS_GRAYSCALE;
        Image image;
        // A single row of mid-grey 128, at the longest side and at one more.
        EXPECT_EQ(image.loadJPEG(writeJpeg(spec, Bytes(size_t(width), 128))),
                  width <= Image::kMaxSide);
        // After a failure the width is expected to be 0.
        EXPECT_EQ(image.getSize().x, width <= Image::kMaxSide ? width : 0);
    }
}

TEST(ImageJpeg, LibraryMessagesGoToTheLogNotStderr) {
    // Damaged bytes raise both warnings and errors; a cut file an error.
    const Bytes file = colourJpeg();
    // Cutting the file in half forces an error.
    const Bytes truncated(file.begin(), file.begin() + long(file.size() / 2));
    LogCapture log;
    testing::internal::CaptureStderr();
    // XORs every seventh byte with 0x5A. Results are ignored; the loop only gathers the messages
    // the damage produces.
    for (size_t at = 0; at < file.size(); at += 7) {
        Bytes damaged = file;
        damaged[at] ^= 0x5A;
        Image image;
        image.loadJPEG(damaged);
    }
    Image image;
    EXPECT_FALSE(image.loadJPEG(truncated));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(log.lines, testing::Contains(HasSubstr("libjpeg error: ")));
    EXPECT_THAT(log.lines, testing::Contains(HasSubstr("libjpeg warning: ")));
}

// ---- by URI ----

// A resource folder with a manifest and one scheme "img" over images/.
class ImageFiles : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, which is why it is given the string's own buffer.
        std::string folder = (std::filesystem::temp_directory_path() / "zv-image-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_root = folder;
        std::filesystem::create_directories(m_root / "images");
        // The manifest declares one scheme, img, over the images folder, in read mode with verify
        // false.
        write("manifest.json",
              R"({"schemes":[{"scheme":"img","path":"images","mode":"r","verify":false}]})");
        m_png = writePng(PngSpec{3, 2, PNG_COLOR_TYPE_RGB}, pattern(18, 5));
        m_jpeg = greyJpeg();
        // The same PNG is stored under names that differ only in case, in extension, or in what
        // follows the extension.
        for (const char* name : {"a.png", "A.PNG", "b.Png", "noext", "dir.png/inner", "x.png.bak"})
            write(std::string("images/") + name, m_png);
        for (const char* name : {"a.jpg", "a.jpeg", "a.JPG"})
            write(std::string("images/") + name, m_jpeg);
        // The contents contradict the extension: a JPEG named .png and a PNG named .jpg.
        write("images/jpeg-inside.png", m_jpeg);
        write("images/png-inside.jpg", m_png);
        write("images/empty.png", "");
        // engine::Files is a process-wide singleton. The folder is set before the manifest is
        // loaded by its relative name.
        engine::Files::get().setResourceFolder(m_root.string());
        engine::Files::get().loadManifest("manifest.json");
    }
    void TearDown() override {
        // The resource folder is reset, so later tests do not resolve URIs into the deleted
        // directory.
        engine::Files::get().setResourceFolder("");
        std::error_code ignored;
        // Uses the error_code overload, so a failed cleanup does not throw out of TearDown.
        std::filesystem::remove_all(m_root, ignored);
    }

    void write(const std::string& name, const std::string& text) {
        write(name, Bytes(text.begin(), text.end()));
    }
    void write(const std::string& name, const Bytes& bytes) {
        // Missing parents are created, so "dir.png/inner" makes a directory named dir.png.
        std::filesystem::create_directories((m_root / name).parent_path());
        std::ofstream out(m_root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path m_root;
    // Kept so that tests can compare a load by URI with a direct decode of the same bytes.
    Bytes m_png;
    Bytes m_jpeg;
};

TEST_F(ImageFiles, ExtensionPicksTheDecoderExactly) {
    struct Case {
        const char* uri;
        uint32_t bitsPerPixel; // 0: empty
    };
    // The extension of "dir.png/inner" is "png/inner".
    const Case cases[] = {
        {"img://a.png", 24},          {"img://a.jpg", 8},          {"img://A.PNG", 0},
        {"img://b.Png", 0},           {"img://a.JPG", 0},          {"img://a.jpeg", 0},
        {"img://noext", 0},           {"img://x.png.bak", 0},      {"img://dir.png/inner", 0},
        {"img://jpeg-inside.png", 0}, {"img://png-inside.jpg", 0}, {"img://empty.png", 0},
        {"img://missing.png", 0},     {"nosuchscheme://a.png", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        // Each case builds an Image from a URI, and the constructor picks the decoder from the
        // extension.
        const Image image{engine::URI(c.uri)};
        // Only a.png (24-bit RGB) and a.jpg (8-bit grey) decode. Differences in case, other
        // extensions, mismatched contents, empty or missing files, unknown schemes and an empty
        // URI all give 0.
        EXPECT_EQ(image.getBitsPerPixel(), c.bitsPerPixel) << c.uri;
        if (c.bitsPerPixel == 0) {
            EXPECT_TRUE(isEmpty(image)) << c.uri;
        }
    }
}

TEST_F(ImageFiles, PngByUriHasTheDecodedBytes) {
    const Image image{engine::URI("img://a.png")};
    Image direct;
    // Decodes the same bytes directly, as the reference for the URI load.
    ASSERT_TRUE(direct.loadPNG(m_png));
    EXPECT_EQ(image.getSize().x, 3);
    EXPECT_EQ(image.getSize().y, 2);
    EXPECT_EQ(imageBytes(image), imageBytes(direct));
}

TEST_F(ImageFiles, EmptyOrMisnamedFilesAreRefusedSilently) {
    for (const char* uri : {"img://a.jpeg", "img://A.PNG", "img://noext", "img://empty.png"}) {
        LogCapture log;
        const Image image{engine::URI(uri)};
        EXPECT_TRUE(isEmpty(image)) << uri;
        // Files refused for their extension, or for being empty, must produce no log lines at all.
        EXPECT_TRUE(log.lines.empty()) << uri << ": " << log.lines.front();
    }
}

TEST_F(ImageFiles, FailureEmptiesAnImageAssignedOver) {
    Image image{engine::URI("img://a.png")};
    ASSERT_FALSE(isEmpty(image));
    // Assigning the result of a failed load replaces the decoded picture with an empty image.
    image = Image(engine::URI("img://jpeg-inside.png"));
    EXPECT_TRUE(isEmpty(image));
}

} // namespace
