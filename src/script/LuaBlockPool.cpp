/*
 * Serves a Lua-style allocator from one reserved address range cut into equal chunks, each carved
 * for a single size class and holding equal blocks tracked by a free bitmap. Per class, a bitmap
 * of chunks that still have free blocks plus a first-word hint lets take find the lowest free
 * block quickly. give sets the block's bit back and rejoins its chunk to the class bitmap. Sizes
 * above kLargestBlock, a failed reservation or an exhausted range fall back to malloc and free.
 * Under ASan free blocks are poisoned and carved chunks are registered as leak-checker root
 * regions.
 */
#include "script/LuaBlockPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "engine/AddressSanitizer.h"

#if ZV_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace lua {

// The size is rounded down to whole chunks. Zero chunks or a failing mmap leaves m_reserved at 0,
// which makes take use malloc for every size.
LuaBlockPool::LuaBlockPool(size_t reservedBytes) {
    const size_t chunks = reservedBytes / kChunkBytes;
    if (chunks == 0) return;
    void* range = mmap(nullptr, chunks * kChunkBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;
    // The chunks' records take pages only as chunks are carved.
    void* records = mmap(nullptr, chunks * sizeof(Chunk), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (records == MAP_FAILED) {
        munmap(range, chunks * kChunkBytes);
        return;
    }
    m_chunks = static_cast<Chunk*>(records);
    // Rounds up so the last, partial word still has a bit for each remaining chunk: 100 chunks
    // with 64-bit words need 2 words.
    m_rangeWords = (chunks + kWordBits - 1) / kWordBits;
    m_classChunks = new uint64_t[kClasses * m_rangeWords]();
    m_base = reinterpret_cast<uintptr_t>(range);
    m_reserved = chunks * kChunkBytes;
}

LuaBlockPool::~LuaBlockPool() {
    if (!m_reserved) return;
    void* range = reinterpret_cast<void*>(m_base);
#if ZV_ASAN
    // Only carved chunks were registered and poisoned, so only those are undone before the range
    // is unmapped.
    for (size_t at = 0; at < m_carved; at += kChunkBytes)
        __lsan_unregister_root_region(static_cast<char*>(range) + at, kChunkBytes);
    ZV_UNPOISON(range, m_carved);
#endif
    munmap(range, m_reserved);
    munmap(m_chunks, m_reserved / kChunkBytes * sizeof(Chunk));
    delete[] m_classChunks;
}

// newSize 0 frees and returns null, and a null block allocates. When a move fails, the old block
// is left untouched, as Lua expects.
void* LuaBlockPool::reallocate(void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        if (owns(block))
            give(block);
        else
            std::free(block);
        return nullptr;
    }
    if (!block) return take(newSize);
    if (owns(block)) {
        // In place while the block's class holds it (shrinking always does).
        if (newSize <= classOf(block)) {
            ZV_UNPOISON(block, newSize);
            ZV_POISON(static_cast<unsigned char*>(block) + newSize, classOf(block) - newSize);
            return block;
        }
    } else if (newSize <= oldSize) {
        return block;
    }
    // Moves the block: copies oldSize bytes, then frees the old block through the newSize-0 path,
    // which picks give or free.
    void* grown = take(newSize);
    if (!grown) return nullptr;
    std::memcpy(grown, block, oldSize);
    reallocate(block, oldSize, 0);
    return grown;
}

void* LuaBlockPool::take(size_t size) {
    if (size > kLargestBlock || !m_reserved) return std::malloc(size);
    // Class c holds blocks of (c+1)*kGranule bytes; sizes 1 to kGranule fall in class 0.
    const size_t sizeClass = (size - 1) / kGranule;
    // The lowest chunk of the class with a free block, else a new one.
    uint64_t* chunks = classChunks(sizeClass);
    // No word below the hint has a set bit, so the scan starts there and stores where it stopped.
    size_t word = m_firstClassWord[sizeClass];
    while (word < m_rangeWords && chunks[word] == 0)
        ++word;
    m_firstClassWord[sizeClass] = word;
    size_t index = word < m_rangeWords ? word * kWordBits + size_t(__builtin_ctzll(chunks[word]))
                                       : carve(sizeClass);
    if (index == kNoChunk) return std::malloc(size);
    // Its lowest free block (there is one: its bit in `chunks` is set).
    Chunk& chunk = m_chunks[index];
    size_t at = chunk.firstWord;
    while (chunk.free[at] == 0)
        ++at;
    chunk.firstWord = static_cast<uint32_t>(at);
    const size_t block = at * kWordBits + size_t(__builtin_ctzll(chunk.free[at]));
    // x & (x-1) clears the lowest set bit, marking the chosen block taken.
    chunk.free[at] &= chunk.free[at] - 1;
    // A full chunk leaves the class bitmap so later scans skip it.
    if (--chunk.freeCount == 0) chunks[index / kWordBits] &= ~(uint64_t(1) << (index % kWordBits));
    auto* taken = reinterpret_cast<unsigned char*>(m_base + index * kChunkBytes) +
                  block * (sizeClass + 1) * kGranule;
    ZV_UNPOISON(taken, size);
    return taken;
}

void LuaBlockPool::give(void* block) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(block) - m_base;
    const size_t index = at / kChunkBytes;
    Chunk& chunk = m_chunks[index];
    const size_t size = (chunk.sizeClass + 1) * kGranule;
    // The offset inside the chunk divided by the block size gives the slot: offset 144 with
    // 48-byte blocks is slot 3.
    const size_t slot = at % kChunkBytes / size;
    chunk.free[slot / kWordBits] |= uint64_t(1) << (slot % kWordBits);
    if (slot / kWordBits < chunk.firstWord)
        chunk.firstWord = static_cast<uint32_t>(slot / kWordBits);
    // A chunk going from full to one free block rejoins its class bitmap, and the hint moves down
    // if needed.
    if (chunk.freeCount++ == 0) {
        classChunks(chunk.sizeClass)[index / kWordBits] |= uint64_t(1) << (index % kWordBits);
        size_t& first = m_firstClassWord[chunk.sizeClass];
        if (index / kWordBits < first) first = index / kWordBits;
    }
    ZV_POISON(block, size);
}

size_t LuaBlockPool::carve(size_t sizeClass) {
    if (m_carved == m_reserved) return kNoChunk;
    const size_t index = m_carved / kChunkBytes;
    auto* memory = reinterpret_cast<unsigned char*>(m_base + m_carved);
    m_carved += kChunkBytes;
    ZV_POISON(memory, kChunkBytes);
#if ZV_ASAN
    __lsan_register_root_region(memory, kChunkBytes);
#endif
    Chunk& chunk = m_chunks[index];
    const size_t blocks = kChunkBytes / ((sizeClass + 1) * kGranule);
    for (size_t word = 0; word < kChunkWords; ++word) {
        const size_t first = word * kWordBits;
        // With 100 blocks, word 0 is all ones, word 1 is (1<<36)-1 and later words are 0, so bits
        // past the last block are never handed out.
        chunk.free[word] = first + kWordBits <= blocks ? ~uint64_t(0)
                           : first < blocks            ? (uint64_t(1) << (blocks - first)) - 1
                                                       : 0;
    }
    chunk.freeCount = static_cast<uint32_t>(blocks);
    chunk.firstWord = 0;
    chunk.sizeClass = sizeClass;
    classChunks(sizeClass)[index / kWordBits] |= uint64_t(1) << (index % kWordBits);
    if (index / kWordBits < m_firstClassWord[sizeClass])
        m_firstClassWord[sizeClass] = index / kWordBits;
    return index;
}

// Returns the class's block capacity in bytes, not its index; reallocate compares newSize against
// it.
size_t LuaBlockPool::classOf(const void* block) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(block) - m_base;
    return (m_chunks[at / kChunkBytes].sizeClass + 1) * kGranule;
}

} // namespace lua
