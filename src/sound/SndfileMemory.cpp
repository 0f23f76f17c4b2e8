#include "sound/SndfileMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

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
    memory.position = base + offset;
    return memory.position;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    SndfileMemory& memory = *static_cast<SndfileMemory*>(user);
    const sf_count_t end = size(memory);
    if (count <= 0 || memory.position >= end) return 0;
    sf_count_t n = count < end - memory.position ? count : end - memory.position;
    if (memory.stream) {
        const int64_t got = memory.stream->readAt(static_cast<uint64_t>(memory.position), out,
                                                  static_cast<size_t>(n));
        n = got > 0 ? static_cast<sf_count_t>(got) : 0;
    } else {
        std::memcpy(out, memory.bytes->data() + memory.position, static_cast<size_t>(n));
    }
    memory.position += n;
    return n;
}

sf_count_t write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tell(void* user) {
    return static_cast<SndfileMemory*>(user)->position;
}

SF_VIRTUAL_IO kMemoryIo = {&length, &seek, &read, &write, &tell};

} // namespace

SNDFILE* openSndfileMemory(SndfileMemory& memory, SF_INFO& info) {
    memory.position = 0;
    info = SF_INFO{};
    if (!memory.bytes && !memory.stream) return nullptr;
    return sf_open_virtual(&kMemoryIo, SFM_READ, &info, &memory);
}

void ShortReader::attach(SNDFILE* file, const SF_INFO& info, bool scanPeak) {
    m_file = file;
    m_channels = info.channels > 0 ? info.channels : 1;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    m_floats = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    m_scale = 32767.0f;
    if (!m_floats || !scanPeak) return;
    double peak = 0.0;
    if (sf_command(file, SFC_CALC_NORM_SIGNAL_MAX, &peak, sizeof peak) == 0 && peak > 1.0 &&
        std::isfinite(peak))
        m_scale = static_cast<float>(32767.0 / peak);
}

sf_count_t ShortReader::read(int16_t* out, sf_count_t frames) {
    if (!m_floats) return sf_readf_short(m_file, out, frames);
    m_buffer.resize(static_cast<size_t>(frames * m_channels));
    const sf_count_t got = sf_readf_float(m_file, m_buffer.data(), frames);
    const size_t values = got > 0 ? static_cast<size_t>(got * m_channels) : 0;
    for (size_t i = 0; i < values; ++i) {
        // NaN and out-of-range values end up inside the 16-bit range.
        float v = m_buffer[i] * m_scale;
        v = std::isnan(v) ? 0.0f : std::min(32767.0f, std::max(-32768.0f, v));
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
    return got;
}

} // namespace platform
