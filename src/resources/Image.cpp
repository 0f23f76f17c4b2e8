#include "resources/Image.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// jpeglib.h needs <cstdio> (size_t, FILE) before it; jerror.h needs jpeglib.h.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "engine/DebugLog.h"
#include "resources/Files.h"

// libpng and libjpeg report a fatal error by longjmp. Every library call that
// can fail is made from a small function below that holds the matching setjmp
// and no object with a destructor, so no C++ frame is ever skipped.

namespace engine {

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t length);

namespace {

void logTooLarge(uint64_t width, uint64_t height, uint32_t bitsPerPixel) {
    dbg::print("image: %llux%llu at %u bits per pixel is too large",
               static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
               bitsPerPixel);
}

// Checks a picture of positive sides against the caps (sides up to kMaxSide,
// bytes up to kMaxBytes); logs when it is over them.
bool withinCaps(uint64_t width, uint64_t height, uint32_t bitsPerPixel) {
    if (width > uint64_t(Image::kMaxSide) || height > uint64_t(Image::kMaxSide) ||
        (width * height * bitsPerPixel + 7) / 8 > Image::kMaxBytes) {
        logTooLarge(width, height, bitsPerPixel);
        return false;
    }
    return true;
}

// Checks what `rows` will keep of a picture within the caps, beside `besides`
// bytes held while it decodes, against kMaxBytes; logs when it is over.
bool keptWithinCap(const ImageRows& rows, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                   uint64_t besides = 0) {
    const uint64_t kept = rows.bytesKept(int(width), int(height), bitsPerPixel);
    if (kept > Image::kMaxBytes || besides > Image::kMaxBytes - kept) {
        logTooLarge(width, height, bitsPerPixel);
        return false;
    }
    return true;
}

// ---- PNG ----

// The bytes libpng reads from, with the running offset, and how many more
// the reader may take (see pngReadLastRow).
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
    size_t budget = SIZE_MAX;
};

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
};

void pngError(png_structp png, png_const_charp message) {
    dbg::print("libpng error: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message) {
    dbg::print("libpng warning: %s", message);
}

// Owns the read structure and its two info structures.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;

    PngReader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
        if (png) {
            info = png_create_info_struct(png);
            endInfo = png_create_info_struct(png);
        }
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, &endInfo); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool ok() const { return png && info && endInfo; }
};

bool pngReadHeader(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
                 nullptr, nullptr, nullptr);
    return true;
}

// Sets up reading an interlaced picture pass by pass; the number of passes,
// or 0 on error.
int pngStartPasses(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return 0;
    const int passes = png_set_interlace_handling(png);
    png_start_read_image(png);
    return passes;
}

// Reads one row (of a pass, for an interlaced picture).
bool pngReadRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

// Reads the last row. With it libpng reads the compressed data on to its
// end, inflating whatever follows the picture: a few bytes in a sound file,
// but a small tail of zeros inflates a thousandfold (a 2 MB file took 9 s,
// one at the file cap would take minutes). The data read meanwhile is held
// to twice what the row takes uncompressed, and 64 KiB more.
bool pngReadLastRow(png_structp png, png_bytep row, size_t rowBytes) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    const size_t filtered = rowBytes + 1;
    source->budget = 2 * filtered + (size_t(64) << 10);
    const bool ok = pngReadRow(png, row);
    source->budget = SIZE_MAX;
    return ok;
}

bool pngReadEnd(png_structp png, png_infop endInfo) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, endInfo);
    return true;
}

// The depth an image gets for this header, or 0 (logged) when it is not supported.
uint32_t pngBitsPerPixel(const PngHeader& header) {
    uint32_t bits = 0;
    switch (header.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        bits = 8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        bits = 16;
        break;
    case PNG_COLOR_TYPE_RGB:
        bits = 24;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        bits = 32;
        break;
    default:
        break;
    }
    const bool depthOk = header.bitDepth == 8;
    if (!depthOk) dbg::print("libpng error: bit depth must be 8!");
    if (bits == 0) dbg::print("libpng error: unsupported pixel format!");
    return depthOk ? bits : 0;
}

// ---- JPEG ----

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo, const char* prefix) {
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    dbg::print("%s%s", prefix, message);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void jpegErrorExit(j_common_ptr cinfo) {
    jpegFail(cinfo, "libjpeg error: ");
}

// Warnings go to the debug log; trace messages are dropped. Data that ends
// before the picture does (the file, or a scan's coded data) is fatal: the
// library would fill the missing rows with grey and report success. So is a
// scan that does not follow on from the earlier ones (one refining what was
// never coded, or repeating a pass): the library decodes it all the same, and
// a small file made of such repeats kept it busy for hours.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION)
        jpegFail(cinfo, "libjpeg error: ");
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    dbg::print("libjpeg warning: %s", message);
    ++cinfo->err->num_warnings;
}

// Nothing of the library's reaches stderr.
void jpegOutputMessage(j_common_ptr) {}

// Called by the library as it goes, between scans among other times: a file
// with more than kMaxJpegScans scans fails. Each scan is a pass over every
// block of the picture, however few bytes it takes.
void jpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    const int scans = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scans <= Image::kMaxJpegScans) return;
    dbg::print("libjpeg error: more than %d scans", Image::kMaxJpegScans);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Owns the decompressor; the error manager returns control to the phase
// function that is running.
struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error{};
    jpeg_progress_mgr progress{};

    JpegReader() {
        cinfo.err = jpeg_std_error(&error.pub);
        error.pub.error_exit = jpegErrorExit;
        error.pub.emit_message = jpegEmitMessage;
        error.pub.output_message = jpegOutputMessage;
        progress.progress_monitor = jpegProgress;
    }
    // Safe also when creation failed: the memory manager is then null.
    ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
};

bool jpegReadHeader(JpegReader* reader, const uint8_t* data, size_t size) {
    j_decompress_ptr cinfo = &reader->cinfo;
    if (setjmp(reader->error.jump)) return false;
    jpeg_create_decompress(cinfo);
    cinfo->progress = &reader->progress;
    // Bounds the library's own buffers (a progressive file keeps every
    // coefficient of the picture).
    cinfo->mem->max_memory_to_use = static_cast<long>(Image::kMaxBytes);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    return jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

bool jpegStart(JpegReader* reader) {
    if (setjmp(reader->error.jump)) return false;
    return jpeg_start_decompress(&reader->cinfo) == TRUE;
}

bool jpegReadRows(JpegReader* reader, ImageRows& rows) {
    j_decompress_ptr cinfo = &reader->cinfo;
    if (setjmp(reader->error.jump)) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = rows.row(int(cinfo->output_scanline));
        if (!row || jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Rows written straight into an image (bottom row first in memory).
class ImageTarget : public ImageRows {
public:
    explicit ImageTarget(Image& image) : m_image(image) {}
    bool begin(int width, int height, uint32_t bitsPerPixel) override {
        if (!m_image.resize(Vector2<int>(width, height), bitsPerPixel)) return false;
        m_height = height;
        m_stride = size_t(width) * bitsPerPixel / 8;
        return true;
    }
    uint8_t* row(int y) override { return m_image.getData() + size_t(m_height - 1 - y) * m_stride; }
    bool end() override { return true; }
    bool keepsAllRows() const override { return true; }

private:
    Image& m_image;
    int m_height = 0;
    size_t m_stride = 0;
};

// An interlaced PNG needs every row in memory while its passes are read.
// For a consumer that does not keep them, the picture is decoded whole into
// an image first and then handed over row by row.
bool pngDecodeInterlaced(png_structp png, png_infop endInfo, const PngHeader& header, uint32_t bits,
                         ImageRows& out) {
    const int height = int(header.height);
    Image whole;
    ImageTarget wholeTarget(whole);
    ImageRows& target = out.keepsAllRows() ? out : wholeTarget;
    if (!target.begin(int(header.width), height, bits)) return false;
    std::vector<png_bytep> rows;
    try {
        rows.resize(size_t(height));
    } catch (const std::bad_alloc&) {
        dbg::print("libpng error: out of memory");
        return false;
    }
    for (int y = 0; y < height; ++y)
        if (!(rows[size_t(y)] = target.row(y))) return false;
    // What png_read_image does, with the last row read apart.
    const size_t stride = size_t(header.width) * bits / 8;
    const int passes = pngStartPasses(png);
    if (passes <= 0) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            png_bytep row = rows[size_t(y)];
            const bool last = pass + 1 == passes && y + 1 == height;
            if (!(last ? pngReadLastRow(png, row, stride) : pngReadRow(png, row))) return false;
        }
    if (!pngReadEnd(png, endInfo) || !target.end()) return false;
    if (&target == &out) return true;
    if (!out.begin(int(header.width), height, bits)) return false;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.row(y);
        if (!row) return false;
        std::memcpy(row, rows[size_t(y)], stride);
    }
    return out.end();
}

bool decodePNG(const Bytes& bytes, ImageRows& out) {
    PngReader reader;
    if (!reader.ok()) {
        dbg::print("libpng error: cannot create the read structures");
        return false;
    }
    PngSource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(reader.png, &source, pngReadFromMemory);
    // Only the pixels are wanted: every ancillary chunk, known or not, is
    // skipped (its CRC still checked) instead of being read. Text and colour
    // profile chunks would otherwise be inflated, up to 8 MB each for a
    // thousand of them, from a few kilobytes each.
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

    PngHeader header{};
    if (!pngReadHeader(reader.png, reader.info, &header)) return false;
    const uint32_t bits = pngBitsPerPixel(header);
    // The caps come first: they also keep the sides within int.
    if (bits == 0 || !withinCaps(header.width, header.height, bits)) return false;
    const size_t stride = size_t(header.width) * bits / 8;
    if (png_get_rowbytes(reader.png, reader.info) != stride) {
        dbg::print("libpng error: unexpected row size");
        return false;
    }
    // An interlaced picture is held whole beside what a consumer that does
    // not keep every row keeps of it.
    const bool interlaced = png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE;
    const uint64_t whole = interlaced && !out.keepsAllRows() ? uint64_t(stride) * header.height : 0;
    if (!keptWithinCap(out, header.width, header.height, bits, whole)) return false;
    if (interlaced) return pngDecodeInterlaced(reader.png, reader.endInfo, header, bits, out);
    if (!out.begin(int(header.width), int(header.height), bits)) return false;
    for (int y = 0; y < int(header.height); ++y) {
        uint8_t* row = out.row(y);
        const bool last = y + 1 == int(header.height);
        if (!row || !(last ? pngReadLastRow(reader.png, row, stride) : pngReadRow(reader.png, row)))
            return false;
    }
    return pngReadEnd(reader.png, reader.endInfo) && out.end();
}

bool decodeJPEG(const Bytes& bytes, ImageRows& out) {
    JpegReader reader;
    if (!jpegReadHeader(&reader, bytes.data(), bytes.size())) return false;
    jpeg_decompress_struct& cinfo = reader.cinfo;
    uint32_t bits = 0;
    if (cinfo.out_color_space == JCS_GRAYSCALE) {
        bits = 8;
    } else if (cinfo.out_color_space == JCS_RGB) {
        bits = 24;
    } else {
        dbg::print("libjpeg: unsupported pixel format!");
        return false;
    }
    // The caps come first; then the library's own buffers get what the cap
    // leaves beside what the consumer keeps of the picture (a file needing
    // more, such as a large progressive one, fails when it starts: there is
    // no backing store).
    if (!withinCaps(cinfo.image_width, cinfo.image_height, bits) ||
        !keptWithinCap(out, cinfo.image_width, cinfo.image_height, bits))
        return false;
    const uint64_t kept = out.bytesKept(int(cinfo.image_width), int(cinfo.image_height), bits);
    cinfo.mem->max_memory_to_use = static_cast<long>(Image::kMaxBytes - kept);
    if (!jpegStart(&reader)) return false;
    if (cinfo.output_components * 8 != int(bits) || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height) {
        dbg::print("libjpeg: unexpected output layout");
        return false;
    }
    return out.begin(int(cinfo.output_width), int(cinfo.output_height), bits) &&
           jpegReadRows(&reader, out) && out.end();
}

} // namespace

// The read callback: copies the next `length` bytes, failing the decode when
// fewer remain.
void pngReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length == 0) return;
    if (!source || length > source->size - source->offset)
        png_error(png, "read past the end of the data");
    if (length > source->budget) png_error(png, "compressed data goes on past the picture");
    if (source->budget != SIZE_MAX) source->budget -= length;
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

ImageFileType imageFileType(const URI& uri) {
    const std::string extension = uri.getExtension();
    if (extension == "png") return ImageFileType::PNG;
    if (extension == "jpg") return ImageFileType::JPEG;
    return ImageFileType::None;
}

bool decodeImage(const Bytes& bytes, ImageFileType type, ImageRows& rows) {
    switch (type) {
    case ImageFileType::PNG:
        return decodePNG(bytes, rows);
    case ImageFileType::JPEG:
        return decodeJPEG(bytes, rows);
    case ImageFileType::None:
        break;
    }
    return false;
}

Image::Image(const URI& uri) {
    const ImageFileType type = imageFileType(uri);
    if (type == ImageFileType::None) return;
    FilePtr file = Files::get().getFile(uri);
    if (!file) return;
    Bytes bytes;
    file->getData(bytes, kMaxFileBytes);
    if (bytes.empty()) return;
    ImageTarget target(*this);
    if (!decodeImage(bytes, type, target)) clear();
}

bool Image::resize(const Vector2<int>& size, uint32_t bitsPerPixel) {
    if (size.x <= 0 || size.y <= 0 || bitsPerPixel == 0 ||
        !withinCaps(uint64_t(size.x), uint64_t(size.y), bitsPerPixel)) {
        clear();
        return false;
    }
    // At most 2^14 * 2^14 * 2^32 bits: no overflow.
    const uint64_t bits = uint64_t(size.x) * uint64_t(size.y) * bitsPerPixel;
    if (bits % 8 != 0) {
        clear();
        return false;
    }
    try {
        m_data.assign(size_t(bits / 8), 0);
    } catch (const std::bad_alloc&) {
        dbg::print("image: out of memory for %dx%d at %u bits per pixel", size.x, size.y,
                   bitsPerPixel);
        clear();
        return false;
    }
    m_size = size;
    m_bitsPerPixel = bitsPerPixel;
    return true;
}

bool Image::loadPNG(const Bytes& bytes) {
    clear();
    ImageTarget target(*this);
    if (decodePNG(bytes, target)) return true;
    clear();
    return false;
}

bool Image::loadJPEG(const Bytes& bytes) {
    clear();
    ImageTarget target(*this);
    if (decodeJPEG(bytes, target)) return true;
    clear();
    return false;
}

void Image::clear() {
    m_size = Vector2<int>();
    m_bitsPerPixel = 0;
    Bytes().swap(m_data);
}

} // namespace engine
