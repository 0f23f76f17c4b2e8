#pragma once
// libsndfile over bytes in memory or over a file layer's stream, so that
// what is decoded is what the file layer handed out (and digest-checked).
// The bytes or stream must outlive the open file.

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "resources/File.h"
#include "resources/FileStream.h"

namespace platform {

// The bytes libsndfile reads: `bytes` in memory, or `stream` when set (a file
// read a piece at a time as it decodes, never held whole).
struct SndfileMemory {
    const engine::Bytes* bytes = nullptr;
    sf_count_t position = 0;
    engine::FileStream* stream = nullptr;
};

// The sample rates accepted, in Hz: a header's rate sizes buffers, and a
// sound card plays nothing outside these.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
inline bool playableRate(int rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// Opens `memory` (its position reset) for reading; null on failure, with
// sf_error(nullptr) telling why. Close with sf_close.
SNDFILE* openSndfileMemory(SndfileMemory& memory, SF_INFO& info);

// Reads 16-bit frames from an open file. Integer and compressed formats go
// through libsndfile's own conversion; float and double samples (which
// libsndfile would truncate toward 0) are converted here at full scale and,
// when `scanPeak` is given and the file is louder than full scale, scaled
// down to fit instead of clipping (finding that out takes one pass over the
// file when it is attached). Quieter files keep their loudness.
class ShortReader {
public:
    void attach(SNDFILE* file, const SF_INFO& info, bool scanPeak = true);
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
