#pragma once
// The small blocks of one Lua state: most of what a script makes (values,
// tables, closures, short strings) is a block of a few dozen bytes, made and
// collected by the thousand per frame. A pool hands those out from chunks
// per size class instead of malloc and free.
//
// Blocks of up to kLargestBlock bytes come from chunks carved from one
// reserved address range (so "is this a pool block" is a range test; Lua
// passes the size a block has now, which says nothing about where a block
// that shrank came from); larger blocks, and every block once the range is
// used up, come from malloc. The rules of a Lua allocator hold: a shrinking
// block never moves and never fails, growing copies into a new block and
// keeps the old one when that fails, size 0 frees.
//
// A new block of a size class is always the free one at the lowest address
// (a bit per block marks the free ones, a bit per chunk the chunks of a
// class with free blocks). The collector walks its objects in the order they
// were made, newest first, and a frame's short-lived values are then laid
// out one after the other: the walks run through memory in order, which the
// processor fetches ahead, instead of jumping wherever a last-in first-out
// free list had put each block.
//
// Under AddressSanitizer the free and never-used parts of the pool are
// poisoned, so a use after free or past a block's end is reported as for
// malloc's blocks; the chunks in use are roots for the leak checker (blocks
// from malloc referred to only from pool blocks are not leaks).
//
// One state's: not thread-safe. Freeing a block the pool did not hand out
// (other than through malloc) is undefined.

#include <cstddef>
#include <cstdint>

namespace lua {

class LuaBlockPool {
public:
    static constexpr size_t kLargestBlock = 256;
    static constexpr size_t kChunkBytes = size_t(64) << 10;

    // Reserves `reservedBytes` of address space (pages are used only when a
    // chunk is carved). A reservation the system refuses leaves a pool that
    // passes everything to malloc.
    explicit LuaBlockPool(size_t reservedBytes = size_t(256) << 20);
    ~LuaBlockPool();
    LuaBlockPool(const LuaBlockPool&) = delete;
    LuaBlockPool& operator=(const LuaBlockPool&) = delete;

    // Lua's allocator contract (lua_Alloc without the user data): `block` of
    // `oldSize` bytes becomes one of `newSize` bytes; see the rules above.
    void* reallocate(void* block, size_t oldSize, size_t newSize);

    // Whether `block` lies in the pool's reserved range.
    bool owns(const void* block) const {
        const auto at = reinterpret_cast<uintptr_t>(block);
        return at - m_base < m_reserved;
    }

private:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = kLargestBlock / kGranule;
    static constexpr size_t kWordBits = 64;
    // Bit words of a chunk: one bit per block of the smallest class.
    static constexpr size_t kChunkWords = kChunkBytes / kGranule / kWordBits;
    static constexpr size_t kNoChunk = ~size_t(0);

    // What the pool knows of a carved chunk.
    struct Chunk {
        uint64_t free[kChunkWords]; // a set bit per free block
        uint32_t freeCount;
        uint32_t firstWord; // no free block below this word of `free`
        size_t sizeClass;
    };

    void* take(size_t size);
    void give(void* block);
    // A new chunk of class `sizeClass`, all free; kNoChunk when the range is
    // used up.
    size_t carve(size_t sizeClass);
    size_t classOf(const void* block) const;
    uint64_t* classChunks(size_t sizeClass) const {
        return m_classChunks + sizeClass * m_rangeWords;
    }

    uintptr_t m_base = 0;
    size_t m_reserved = 0;
    size_t m_carved = 0;       // bytes of the range given to chunks so far
    Chunk* m_chunks = nullptr; // by chunk index (reserved with the range, used as carved)
    size_t m_rangeWords = 0;   // bit words covering the range's chunks
    // Per class, a set bit per chunk of the class with a free block.
    uint64_t* m_classChunks = nullptr;
    // Per class, the first word of its chunk bits that may have a bit set.
    size_t m_firstClassWord[kClasses] = {};
};

} // namespace lua
