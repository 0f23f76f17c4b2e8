#pragma once
// The small blocks of one Lua state: most of what a script makes (values,
// tables, closures, short strings) is a block of a few dozen bytes, made and
// collected by the thousand per frame. A pool hands those out from free
// lists per size class instead of malloc and free.
//
// Blocks of up to kLargestBlock bytes come from chunks carved from one
// reserved address range (so "is this a pool block" is a range test; Lua
// passes the size a block has now, which says nothing about where a block
// that shrank came from); larger blocks, and every block once the range is
// used up, come from malloc. The rules of a Lua allocator hold: a shrinking
// block never moves and never fails, growing copies into a new block and
// keeps the old one when that fails, size 0 frees.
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

    void* take(size_t size);
    void give(void* block);
    void* carve(size_t sizeClass);
    size_t classOf(const void* block) const;

    struct FreeBlock {
        FreeBlock* next;
    };

    uintptr_t m_base = 0;
    size_t m_reserved = 0;
    size_t m_carved = 0; // bytes of the range given to chunks so far
    unsigned char* m_chunkClass = nullptr; // size class of each chunk, by index
    FreeBlock* m_free[kClasses] = {};
    // The unused end of each class's newest chunk.
    unsigned char* m_next[kClasses] = {};
    unsigned char* m_end[kClasses] = {};
};

} // namespace lua
