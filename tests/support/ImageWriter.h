#pragma once
// Picture files for tests, written with libpng's and libjpeg's own encoders,
// so no binary fixtures live in the repository. Pixels are given top row
// first (the order of the file), tightly packed, 8 bits per channel.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A PNG of `width` x `height` with `channels` channels of 8 bits: 1 grey,
// 2 grey + alpha, 3 RGB, 4 RGBA; Adam7-interlaced when asked. Empty on any
// error (including a pixel vector of the wrong size).
std::vector<uint8_t> encodePNG(int width, int height, int channels,
                               const std::vector<uint8_t>& topRowFirst, bool interlaced = false);

// A baseline (or, when asked, progressive) JPEG with 1 (grey) or 3 (RGB)
// channels, no chroma subsampling, at `quality` (1 to 100). Empty on any error.
std::vector<uint8_t> encodeJPEG(int width, int height, int channels,
                                const std::vector<uint8_t>& topRowFirst, int quality = 100,
                                bool progressive = false);

// Writes `bytes` to `path`, replacing the file; false on failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace test
