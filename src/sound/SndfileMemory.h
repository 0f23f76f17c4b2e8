#pragma once
// libsndfile over bytes in memory or over a file layer's stream, so that
// what is decoded is what the file layer handed out (and digest-checked).
// The bytes or stream must outlive the open file.
//
// Reads are bounded by what they decode to: an open file may read
// kReadBaseBytes (headers, tags, pictures), and kReadBytesPerFrame more for
// each frame decoded from it (ShortReader counts them). Past that the file
// reads as ended. Without this bound a file with a hole of zeros before its
// last page (an interrupted download), whose length libsndfile takes from
// that page, is read through to the end, gigabytes of zeros for a few
// frames; with it a decoder reads at most the base for the frames it
// gets, and a song at most kReadBytesPerFrame per frame heard. A seek may
// read its way to the frame it seeks (MP3 has no index): it adds
// kSeekBytesPerFrame for each frame it skips from the start, more than any
// MP3 takes and little enough that a seek into a hole stays short.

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
    // The read budget, reset when the file is opened.
    uint64_t bytesRead = 0;
    uint64_t allowance = 0;
    bool overBudget = false; // a read was refused for it
};

// What an open file may read before any frame is decoded (16 MiB).
constexpr uint64_t kReadBaseBytes = uint64_t(16) << 20;
// What each decoded frame adds to that: twice the widest frame a playable
// file stores (two channels of 64-bit samples).
constexpr uint64_t kReadBytesPerFrame = 32;
// What a seek to frame n adds: n times this.
constexpr uint64_t kSeekBytesPerFrame = 4;

// Adds to the budget of `memory` for a seek to `frame`.
void allowSeek(SndfileMemory& memory, sf_count_t frame);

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
    // `memory` is the file's source; the frames read are counted to its
    // read budget.
    void attach(SNDFILE* file, const SF_INFO& info, SndfileMemory& memory, bool scanPeak = true);
    // Up to `frames` frames into `out` (frames x channels values); the count read.
    sf_count_t read(int16_t* out, sf_count_t frames);

private:
    void scanPeak();

    SNDFILE* m_file = nullptr;
    SndfileMemory* m_memory = nullptr;
    int m_channels = 1;
    bool m_floats = false;
    float m_scale = 32767.0f;
    std::vector<float> m_buffer;
};

} // namespace platform
