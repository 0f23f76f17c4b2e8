#pragma once
// A picture in memory: a size in pixels, a depth in bits per pixel and the
// pixel bytes. Rows are tightly packed (no alignment padding) and stored
// bottom row first, so that texture coordinate 0 on the vertical axis is the
// bottom of the picture. Channel bytes come in the order grey (8 bits per
// pixel), grey-alpha (16), R-G-B (24) or R-G-B-A (32).
//
// Either the image holds exactly width x height x depth / 8 bytes with both
// sides positive, or it is empty: 0 x 0, depth 0, no bytes. Every failure
// (bad size, damaged or unsupported file, allocation failure) leaves it empty
// and logs through dbg::print; nothing throws. A plain value: copies own
// their bytes.
//
// Bounds: a picture file larger than kMaxFileBytes is not read. On a decoded
// file, checked from its header before anything of the
// picture's size is allocated: sides up to kMaxSide, pixel bytes up to
// kMaxBytes; a JPEG's own decoder buffers (a progressive file keeps every
// coefficient of the picture) are limited to what kMaxBytes leaves beside
// the picture, so the picture and its decoder together stay within it, and
// a JPEG may have at most kMaxJpegScans scans, each following on from the
// ones before (a scan repeating a pass fails); a PNG's compressed data may
// go on past the picture by little more than its last row (a longer tail
// fails), and its ancillary chunks (text, colour profiles) are skipped
// unread. The
// decoders are driven row by row (ImageRows), so a consumer that stores the
// rows elsewhere (the texture upload) never holds the whole picture; an
// interlaced PNG is the exception: it is decoded whole first.
//
// What the consumer keeps of the picture (ImageRows::bytesKept: a texture
// counts what the driver keeps, four bytes for an RGB texel) is held to
// kMaxBytes as well, and takes the place of the picture's bytes beside the
// JPEG decoder's buffers. An interlaced PNG going to a consumer that does
// not keep every row is decoded whole first: that picture and what the
// consumer keeps must fit in kMaxBytes together.

#include <cstdint>

#include "engine/URI.h"
#include "engine/math/Vector2.h"
#include "resources/File.h"

namespace engine {

// Receives a picture from a decoder, top row first.
class ImageRows {
public:
    virtual ~ImageRows() = default;
    // The picture's size and depth, already within Image's caps. False stops
    // the decode.
    virtual bool begin(int width, int height, uint32_t bitsPerPixel) = 0;
    // The buffer row `y` (0 = top) is decoded into: width x depth / 8 bytes.
    // Rows are asked for in order from the top, each once; a row is complete
    // when the next one is asked for or end() is called. Null stops the decode.
    virtual uint8_t* row(int y) = 0;
    // Every row is complete. False fails the decode.
    virtual bool end() = 0;
    // True when every row's buffer stays valid until end(), so that an
    // interlaced PNG can be decoded in place.
    virtual bool keepsAllRows() const { return false; }
    // The bytes this consumer keeps of a picture of that size and depth
    // (sides within Image::kMaxSide): the picture's own bytes unless it says
    // otherwise (a texture counts what the driver keeps).
    virtual uint64_t bytesKept(int width, int height, uint32_t bitsPerPixel) const {
        return uint64_t(width) * uint64_t(height) * bitsPerPixel / 8;
    }
};

enum class ImageFileType { None, PNG, JPEG };

// The decoder a path's extension picks: exactly "png" or "jpg"; None otherwise.
ImageFileType imageFileType(const URI& uri);

// Decodes a PNG or JPEG file held in `bytes` into `rows` (see Image for what
// is accepted and the caps); true on success. On failure `rows` may have
// received part of the picture.
bool decodeImage(const Bytes& bytes, ImageFileType type, ImageRows& rows);

class Image {
public:
    // Longest accepted side, in pixels (the largest texture side GL is asked for).
    static constexpr int kMaxSide = 16384;
    // Largest accepted pixel buffer, in bytes (256 MiB).
    static constexpr uint64_t kMaxBytes = uint64_t(256) << 20;
    // Largest picture file read through the file layer (64 MiB).
    static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;
    // Most scans a JPEG may have. Encoders write a dozen or so for a
    // progressive file; each scan costs a pass over the picture's blocks
    // whatever its size in the file.
    static constexpr int kMaxJpegScans = 100;

    // An empty image.
    Image() = default;
    // Decodes the file named by `uri` through the file layer. The path's
    // extension picks the decoder and must be exactly "png" or "jpg" (other
    // spellings such as "PNG" or "jpeg", or none, give an empty image even for
    // a valid picture). A missing or empty file gives an empty image, silently.
    explicit Image(const URI& uri);

    // Makes the image `size` at `bitsPerPixel` with every byte 0. The image
    // becomes empty instead when a side is not positive, the depth is 0, or
    // width x height x depth is not a multiple of 8; also (with a log line)
    // when a side exceeds kMaxSide, the bytes exceed kMaxBytes or the memory
    // cannot be had. Returns false when the image ends up empty.
    bool resize(const Vector2<int>& size, uint32_t bitsPerPixel);

    // 0 x 0 when empty.
    const Vector2<int>& getSize() const { return m_size; }
    // 8, 16, 24 or 32 after decoding; whatever resize was given otherwise; 0 when empty.
    uint32_t getBitsPerPixel() const { return m_bitsPerPixel; }
    // The first byte of the bottom row, or null when the image has no bytes.
    uint8_t* getData() { return m_data.empty() ? nullptr : m_data.data(); }
    const uint8_t* getData() const { return m_data.empty() ? nullptr : m_data.data(); }

    // Decode a whole PNG or JPEG file held in `bytes`; true on success. On
    // failure the image is empty. PNG: 8-bit grey, grey-alpha, RGB or RGBA
    // only, read as stored (a transparency chunk adds no alpha channel);
    // other depths and palette images are refused. JPEG: grey or colour
    // (decoded to RGB); CMYK and YCCK are refused, and so is a file whose
    // data (the file, or a scan's coded data) ends before the last row.
    bool loadPNG(const Bytes& bytes);
    bool loadJPEG(const Bytes& bytes);

private:
    void clear();

    Vector2<int> m_size;
    uint32_t m_bitsPerPixel = 0;
    Bytes m_data;
};

} // namespace engine
