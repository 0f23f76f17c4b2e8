#pragma once
// libsndfile over bytes in memory, so that what is decoded is exactly what
// the file layer handed out (and digest-checked). The bytes must outlive
// the open file.

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "resources/File.h"

namespace platform {

struct SndfileMemory {
    const engine::Bytes* bytes = nullptr;
    sf_count_t position = 0;
};

// Opens `memory` (its position reset) for reading; null on failure, with
// sf_error(nullptr) telling why. Close with sf_close.
SNDFILE* openSndfileMemory(SndfileMemory& memory, SF_INFO& info);

// Reads 16-bit frames from an open file. Integer and compressed formats go
// through libsndfile's own conversion; float and double samples (which
// libsndfile would truncate toward 0) are converted here at full scale and,
// when the file is louder than full scale, scaled down to fit instead of
// clipping (finding that out takes one pass over the file when it is
// attached). Quieter files keep their loudness.
class ShortReader {
public:
    void attach(SNDFILE* file, const SF_INFO& info);
    // Up to `frames` frames into `out` (frames x channels values); the count read.
    sf_count_t read(int16_t* out, sf_count_t frames);

private:
    SNDFILE* m_file = nullptr;
    int m_channels = 1;
    bool m_floats = false;
    float m_scale = 32767.0f;
    std::vector<float> m_buffer;
};

} // namespace platform
