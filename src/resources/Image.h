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

#include <cstdint>

#include "engine/URI.h"
#include "engine/math/Vector2.h"
#include "resources/File.h"

namespace engine {

class Image {
public:
    // Longest accepted side, in pixels (the largest texture side GL is asked for).
    static constexpr int kMaxSide = 16384;
    // Largest accepted pixel buffer, in bytes (256 MiB).
    static constexpr uint64_t kMaxBytes = uint64_t(256) << 20;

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
