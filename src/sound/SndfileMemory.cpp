/*
 * Serves libsndfile's virtual I/O from either a byte buffer or a file stream, tracking a read
 * position and a byte budget. Reading starts with a base allowance, and each frame decoded raises
 * it, as does allowSeek for a target frame. Once the budget is spent, reads return 0 and one debug
 * line is logged, so a file that demands far more bytes than it decodes to ends early. ShortReader
 * turns the decoded frames into 16-bit samples, scaling float formats by a peak found in a first
 * pass.
 */
#include "sound/SndfileMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/DebugLog.h"

namespace platform {

namespace {

// The stream wins when both sources are set; otherwise bytes must be non-null.
sf_count_t size(const SndfileMemory& memory) {
    if (memory.stream) return static_cast<sf_count_t>(memory.stream->size());
    return static_cast<sf_count_t>(memory.bytes->size());
}

sf_count_t length(void* user) {
    return size(*static_cast<SndfileMemory*>(user));
}

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    SndfileMemory& memory = *static_cast<SndfileMemory*>(user);
    const sf_count_t end = size(memory);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = memory.position;
    else if (whence == SEEK_END)
        base = end;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from file headers: refuse what would overflow or leave the bytes.
    if ((offset > 0 && base > end - offset) || (offset < 0 && base < -offset)) return -1;
    // Example: with size 100 and position 90, SEEK_CUR 20 fails (90 > 100 - 20), SEEK_CUR -95
    // fails (90 < 95), and SEEK_CUR 10, reaching the end itself, is allowed.
    memory.position = base + offset;
    return memory.position;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    SndfileMemory& memory = *static_cast<SndfileMemory*>(user);
    const sf_count_t end = size(memory);
    if (count <= 0 || memory.position >= end) return 0;
    // n is the requested count cut to what remains before the end, then cut again to the remaining
    // budget.
    sf_count_t n = count < end - memory.position ? count : end - memory.position;
    const uint64_t left =
        memory.allowance > memory.bytesRead ? memory.allowance - memory.bytesRead : 0;
    if (left == 0) {
        // Only the first refusal is logged; overBudget remembers it.
        if (!memory.overBudget)
            dbg::print("Audio: read %llu bytes for what the file decoded to: it ends here",
                       static_cast<unsigned long long>(memory.bytesRead));
        memory.overBudget = true;
        return 0;
    }
    if (static_cast<uint64_t>(n) > left) n = static_cast<sf_count_t>(left);
    if (memory.stream) {
        const int64_t got = memory.stream->readAt(static_cast<uint64_t>(memory.position), out,
                                                  static_cast<size_t>(n));
        // A failed or empty stream read counts as zero bytes and leaves the position where it was.
        n = got > 0 ? static_cast<sf_count_t>(got) : 0;
    } else {
        std::memcpy(out, memory.bytes->data() + memory.position, static_cast<size_t>(n));
    }
    memory.position += n;
    memory.bytesRead += static_cast<uint64_t>(n);
    return n;
}

// Returns 0 because files are only opened for reading.
sf_count_t write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tell(void* user) {
    return static_cast<SndfileMemory*>(user)->position;
}

SF_VIRTUAL_IO kMemoryIo = {&length, &seek, &read, &write, &tell};

} // namespace

SNDFILE* openSndfileMemory(SndfileMemory& memory, SF_INFO& info) {
    // Each open resets the position and the budget, so the same SndfileMemory can be opened again.
    memory.position = 0;
    memory.bytesRead = 0;
    memory.allowance = kReadBaseBytes;
    memory.overBudget = false;
    info = SF_INFO{};
    if (!memory.bytes && !memory.stream) return nullptr;
    return sf_open_virtual(&kMemoryIo, SFM_READ, &info, &memory);
}

namespace {

void allow(SndfileMemory& memory, sf_count_t frames, uint64_t bytesPerFrame) {
    if (frames <= 0) return;
    const uint64_t count = static_cast<uint64_t>(frames);
    // Both the product and the sum saturate at UINT64_MAX instead of wrapping.
    const uint64_t more = count > UINT64_MAX / bytesPerFrame ? UINT64_MAX : count * bytesPerFrame;
    memory.allowance = memory.allowance > UINT64_MAX - more ? UINT64_MAX : memory.allowance + more;
}

// Frames decoded add to what the file may read.
void creditFrames(SndfileMemory& memory, sf_count_t frames) {
    allow(memory, frames, kReadBytesPerFrame);
}

} // namespace

void allowSeek(SndfileMemory& memory, sf_count_t frame) {
    allow(memory, frame, kSeekBytesPerFrame);
}

void ShortReader::attach(SNDFILE* file, const SF_INFO& info, SndfileMemory& memory, bool scanPeak) {
    m_file = file;
    m_memory = &memory;
    // A non-positive channel count is taken as 1, so buffer sizes stay positive.
    m_channels = info.channels > 0 ? info.channels : 1;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    m_floats = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    m_scale = 32767.0f;
    if (m_floats && scanPeak) this->scanPeak();
}

// One pass over the file for its largest magnitude (NaN ignored; an infinite
// one leaves the scale as it is), then back to the start. The frames read
// count to the budget like any others.
void ShortReader::scanPeak() {
    constexpr sf_count_t kFrames = 16384;
    std::vector<double> samples(static_cast<size_t>(kFrames * m_channels));
    double peak = 0.0;
    for (;;) {
        const sf_count_t got = sf_readf_double(m_file, samples.data(), kFrames);
        if (got <= 0) break;
        creditFrames(*m_memory, got);
        for (size_t i = 0; i < static_cast<size_t>(got * m_channels); ++i) {
            const double magnitude = std::fabs(samples[i]);
            if (magnitude > peak) peak = magnitude;
        }
        if (got < kFrames) break;
    }
    sf_seek(m_file, 0, SEEK_SET);
    // Only peaks above 1.0 shrink the scale; for example, a peak of 2.0 gives 16383.5, halving
    // every sample.
    if (peak > 1.0 && std::isfinite(peak)) m_scale = static_cast<float>(32767.0 / peak);
}

sf_count_t ShortReader::read(int16_t* out, sf_count_t frames) {
    if (!m_floats) {
        const sf_count_t got = sf_readf_short(m_file, out, frames);
        creditFrames(*m_memory, got);
        return got;
    }
    // Float formats are read as floats into a reused buffer and converted here; for other formats
    // libsndfile makes the shorts itself.
    m_buffer.resize(static_cast<size_t>(frames * m_channels));
    const sf_count_t got = sf_readf_float(m_file, m_buffer.data(), frames);
    creditFrames(*m_memory, got);
    const size_t values = got > 0 ? static_cast<size_t>(got * m_channels) : 0;
    for (size_t i = 0; i < values; ++i) {
        // NaN and out-of-range values end up inside the 16-bit range.
        float v = m_buffer[i] * m_scale;
        // For example, 1.5 at scale 32767 gives 49150.5, which is clamped to 32767.
        v = std::isnan(v) ? 0.0f : std::min(32767.0f, std::max(-32768.0f, v));
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
    return got;
}

} // namespace platform
