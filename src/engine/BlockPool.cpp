/*
 * Serves small blocks first from the free list of their size class, otherwise by carving fresh
 * space from the current chunk, and sends larger requests to the general heap. Release pushes a
 * block onto its class's list, so the size given must match the one given to allocate.
 */
#include "engine/BlockPool.h"

#include <new>

#include "engine/AddressSanitizer.h"

namespace engine {

BlockPool::~BlockPool() {
    for (char* chunk : m_chunks) {
        ZV_UNPOISON(chunk, kChunkBytes);
        ::operator delete(chunk);
    }
}

void* BlockPool::allocate(size_t size) {
    // Zero is treated as one byte, so it still gets a real 8-byte block of class 1.
    if (size == 0) size = 1;
    if (size > kMaxBlock) return ::operator new(size);
    // Example: 20 bytes gives class (20 + 7) / 8 = 3, a 24-byte block.
    const size_t sizeClass = classOf(size);
    if (FreeBlock* block = m_free[sizeClass]) {
        ZV_UNPOISON(block, sizeClass * kGranule);
        m_free[sizeClass] = block->next;
        return block;
    }
    return carve(sizeClass * kGranule);
}

void BlockPool::release(void* block, size_t size) {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    const size_t sizeClass = classOf(size);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = m_free[sizeClass];
    m_free[sizeClass] = free;
    ZV_POISON(block, sizeClass * kGranule);
}

void* BlockPool::carve(size_t bytes) {
    if (static_cast<size_t>(m_end - m_cursor) < bytes) {
        // The rest of the current chunk (less than one block) stays unused.
        m_chunks.reserve(m_chunks.size() + 1);
        char* chunk = static_cast<char*>(::operator new(kChunkBytes));
        m_chunks.push_back(chunk);
        m_cursor = chunk;
        m_end = chunk + kChunkBytes;
        ZV_POISON(chunk, kChunkBytes);
    }
    char* block = m_cursor;
    m_cursor += bytes;
    ZV_UNPOISON(block, bytes);
    return block;
}

BlockPool& BlockPool::shared() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

#if ZV_ASAN
bool BlockPool::s_sharedInUse = false;
#else
bool BlockPool::s_sharedInUse = true;
#endif

} // namespace engine
