#include "script/LuaBlockPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "engine/AddressSanitizer.h"

#if ZV_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace lua {

LuaBlockPool::LuaBlockPool(size_t reservedBytes) {
    const size_t chunks = reservedBytes / kChunkBytes;
    if (chunks == 0) return;
    void* range = mmap(nullptr, chunks * kChunkBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;
    m_chunkClass = new unsigned char[chunks];
    m_base = reinterpret_cast<uintptr_t>(range);
    m_reserved = chunks * kChunkBytes;
}

LuaBlockPool::~LuaBlockPool() {
    if (!m_reserved) return;
    void* range = reinterpret_cast<void*>(m_base);
#if ZV_ASAN
    for (size_t at = 0; at < m_carved; at += kChunkBytes)
        __lsan_unregister_root_region(static_cast<char*>(range) + at, kChunkBytes);
    ZV_UNPOISON(range, m_carved);
#endif
    munmap(range, m_reserved);
    delete[] m_chunkClass;
}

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
    void* grown = take(newSize);
    if (!grown) return nullptr;
    std::memcpy(grown, block, oldSize);
    reallocate(block, oldSize, 0);
    return grown;
}

void* LuaBlockPool::take(size_t size) {
    if (size > kLargestBlock || !m_reserved) return std::malloc(size);
    const size_t sizeClass = (size - 1) / kGranule;
    FreeBlock* block = m_free[sizeClass];
    if (block) {
        ZV_UNPOISON(block, sizeof(FreeBlock));
        FreeBlock* next = block->next;
        if (size < sizeof(FreeBlock))
            ZV_POISON(reinterpret_cast<unsigned char*>(block) + size, sizeof(FreeBlock) - size);
        else
            ZV_UNPOISON(block, size);
        m_free[sizeClass] = next;
        // The next block of this class is handed out soon and was last
        // touched when the collector freed it: fetch it ahead.
        __builtin_prefetch(next, 1);
        return block;
    }
    void* fresh = carve(sizeClass);
    if (!fresh) return std::malloc(size);
    ZV_UNPOISON(fresh, size);
    return fresh;
}

void LuaBlockPool::give(void* block) {
    const size_t sizeClass = classOf(block) / kGranule - 1;
    ZV_UNPOISON(block, sizeof(FreeBlock));
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_free[sizeClass];
    m_free[sizeClass] = freed;
    ZV_POISON(block, classOf(block));
}

void* LuaBlockPool::carve(size_t sizeClass) {
    const size_t size = (sizeClass + 1) * kGranule;
    if (m_next[sizeClass] == m_end[sizeClass]) {
        if (m_carved == m_reserved) return nullptr;
        auto* chunk = reinterpret_cast<unsigned char*>(m_base + m_carved);
        m_chunkClass[m_carved / kChunkBytes] = static_cast<unsigned char>(sizeClass);
        m_carved += kChunkBytes;
        ZV_POISON(chunk, kChunkBytes);
#if ZV_ASAN
        __lsan_register_root_region(chunk, kChunkBytes);
#endif
        m_next[sizeClass] = chunk;
        m_end[sizeClass] = chunk + kChunkBytes / size * size;
    }
    void* fresh = m_next[sizeClass];
    m_next[sizeClass] += size;
    return fresh;
}

size_t LuaBlockPool::classOf(const void* block) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(block) - m_base;
    return (size_t(m_chunkClass[at / kChunkBytes]) + 1) * kGranule;
}

} // namespace lua
