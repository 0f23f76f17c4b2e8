#pragma once
// Small blocks carved in the order they are asked for from large chunks, with
// one free list per size class (multiples of kGranule up to kMaxBlock).
//
// Objects that one walk visits every frame and that are made together (an
// actor, the blocks its weak references share, its actions and their child
// arrays) come from here: made one after another, they sit one after another
// in memory, rather than between the unrelated blocks of the same size the
// general heap hands out in between. A freed block is reused by
// the next request of its size class (most recently freed first). Chunks are
// kept until the pool is destroyed. Larger requests go to the general heap.
// One thread.
//
// In a build with AddressSanitizer, free blocks and unused chunk space are
// poisoned, so a use after release is reported as on the general heap.

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

class BlockPool {
public:
    // Blocks are aligned to 8 bytes, all the pooled classes need (their
    // widest members are pointers; none is over-aligned): a class of 88
    // bytes, or a script-made one with luabind's 8-byte wrapper part added,
    // takes its own size rather than the next multiple of 16.
    static constexpr size_t kGranule = 8;
    static constexpr size_t kMaxBlock = 1024;
    static constexpr size_t kChunkBytes = 64 * 1024;

    BlockPool() = default;
    // Frees every chunk; blocks still held become invalid.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `size` bytes, aligned to kGranule. Never null:
    // throws std::bad_alloc as operator new does.
    void* allocate(size_t size);
    // Returns a block from allocate with the same `size`. Null is ignored.
    void release(void* block, size_t size);

    // Chunks taken from the general heap so far.
    size_t chunkCount() const { return m_chunks.size(); }

    // The pool the engine's actors and actions come from (never destroyed). Builds with
    // AddressSanitizer bypass it (usesSharedPool is false there), so that
    // leaks and uses after delete of those objects are reported exactly.
    static BlockPool& shared();
    static bool usesSharedPool() { return s_sharedInUse; }
    // Benchmarks measure the general heap in the same run by turning the
    // shared pool off. Only while no object from either source exists.
    static void setUsesSharedPool(bool use) { s_sharedInUse = use; }

    // A block of `size` bytes from the shared pool, or from the general heap
    // where the shared pool is bypassed: the operator new of the pooled
    // classes and SharedPoolAllocator take their memory here.
    static void* allocateShared(size_t size) {
        if (!usesSharedPool()) return ::operator new(size);
        return shared().allocate(size);
    }
    // Returns a block from allocateShared with the same `size`.
    static void releaseShared(void* block, size_t size) {
        if (!usesSharedPool()) return ::operator delete(block);
        shared().release(block, size);
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static size_t classOf(size_t size) { return (size + kGranule - 1) / kGranule; }
    void* carve(size_t bytes);

    static bool s_sharedInUse;

    FreeBlock* m_free[kMaxBlock / kGranule + 1] = {};
    std::vector<char*> m_chunks;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
};

// A standard allocator over the shared pool (the general heap where the
// shared pool is bypassed), for the containers inside pooled objects.
template <class T>
struct SharedPoolAllocator {
    static_assert(alignof(T) <= BlockPool::kGranule, "the pool's blocks are not aligned for T");
    using value_type = T;
    SharedPoolAllocator() = default;
    template <class U>
    SharedPoolAllocator(const SharedPoolAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(BlockPool::allocateShared(n * sizeof(T)));
    }
    void deallocate(T* block, size_t n) { BlockPool::releaseShared(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const SharedPoolAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const SharedPoolAllocator<U>&) const { return false; }
};

} // namespace engine
