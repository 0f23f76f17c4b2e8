/*
 * Gives libsndfile read-only virtual I/O over a byte buffer. The SndfileMemory is passed as the
 * user pointer, so each callback reads its bytes and moves its position; write accepts nothing.
 */
#include "platform/audio/SndfileMemory.h"

#include <cstring>

namespace platform {

namespace {

sf_count_t length(void* user) {
    return static_cast<sf_count_t>(static_cast<SndfileMemory*>(user)->bytes->size());
}

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    SndfileMemory& memory = *static_cast<SndfileMemory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(memory.bytes->size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = memory.position;
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from file headers: refuse what would overflow or leave the bytes.
    if ((offset > 0 && base > size - offset) || (offset < 0 && base < -offset)) return -1;
    // The new position is returned, as libsndfile's seek callback expects.
    memory.position = base + offset;
    return memory.position;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    SndfileMemory& memory = *static_cast<SndfileMemory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(memory.bytes->size());
    if (count <= 0 || memory.position >= size) return 0;
    // Reads are clamped to the bytes left: with size 100, position 90 and count 32, ten bytes are
    // copied, the position becomes 100, and the next read returns 0.
    const sf_count_t n = count < size - memory.position ? count : size - memory.position;
    std::memcpy(out, memory.bytes->data() + memory.position, static_cast<size_t>(n));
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
    // Position and info are reset before the null check, so a failed open still leaves both
    // zeroed.
    memory.position = 0;
    info = SF_INFO{};
    if (!memory.bytes) return nullptr;
    return sf_open_virtual(&kMemoryIo, SFM_READ, &info, &memory);
}

} // namespace platform
