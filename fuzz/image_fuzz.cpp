// Picture decoding from arbitrary bytes: the first byte picks the decoder
// (bit 0 clear: PNG, set: JPEG), the rest is the file. For PNG, bit 1 set
// rewrites every chunk's CRC first, so that mutated chunks reach the decoder
// instead of failing their checksum. Whatever comes back must be either an
// empty image or one whose every row can be read.

#include "resources/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Walks the chunks after the 8-byte signature and stores each one's CRC.
void fixChunkCrcs(engine::Bytes& png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                                uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (length > png.size() - at - 12) return;
        const size_t end = at + 8 + length;
        const uint32_t crc = crc32(png.data() + at + 4, 4 + length);
        for (int i = 0; i < 4; ++i)
            png[end + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at = end + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    engine::Bytes bytes(data + 1, data + size);
    const bool jpeg = data[0] & 1;
    if (!jpeg && (data[0] & 2)) fixChunkCrcs(bytes);
    engine::Image image;
    const bool ok = jpeg ? image.loadJPEG(bytes) : image.loadPNG(bytes);

    const Vector2<int>& dimensions = image.getSize();
    const uint32_t bits = image.getBitsPerPixel();
    if (!ok) {
        check(dimensions.x == 0 && dimensions.y == 0 && bits == 0 && !image.getData());
        return 0;
    }
    check(bits == 8 || bits == 16 || bits == 24 || bits == 32);
    check(dimensions.x > 0 && dimensions.x <= engine::Image::kMaxSide);
    check(dimensions.y > 0 && dimensions.y <= engine::Image::kMaxSide);
    check(image.getData() != nullptr);
    // Touches the first and last byte of every row (ASan checks the bounds).
    const size_t stride = size_t(dimensions.x) * bits / 8;
    const uint8_t* pixels = image.getData();
    unsigned sum = 0;
    for (size_t row = 0; row < size_t(dimensions.y); ++row)
        sum += pixels[row * stride] + pixels[row * stride + stride - 1];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
