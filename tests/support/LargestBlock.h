#pragma once
// The largest block the program asks operator new for while tracking is on,
// for tests that show a reader never holds a whole file or picture at once,
// and how many blocks it asked for, for tests that show a step allocates
// nothing (or only what it must).
//
// Including this header replaces the global operator new and delete of the
// test program: include it in exactly one file of a program. A test file
// that includes it is a program of its own (tests/CMakeLists.txt), so the
// other files' cases keep the sanitizer's own operator new and delete. The
// replacement only observes; it allocates with malloc.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace zvtest {

inline std::atomic<bool> g_trackLargestBlock{false};
inline std::atomic<std::size_t> g_largestBlock{0};
inline std::atomic<std::size_t> g_blocks{0};

// Forgets what was seen and starts tracking.
inline void startTrackingLargestBlock() {
    g_largestBlock = 0;
    g_blocks = 0;
    g_trackLargestBlock = true;
}

// The blocks asked for since tracking started (while it is on, or until it
// stopped).
inline std::size_t trackedBlocks() {
    return g_blocks.load();
}

// Stops tracking; the largest block asked for since the start, in bytes.
inline std::size_t stopTrackingLargestBlock() {
    g_trackLargestBlock = false;
    return g_largestBlock.load();
}

inline void* allocateTracked(std::size_t size) {
    if (g_trackLargestBlock.load(std::memory_order_relaxed)) {
        g_blocks.fetch_add(1, std::memory_order_relaxed);
        std::size_t seen = g_largestBlock.load(std::memory_order_relaxed);
        while (size > seen && !g_largestBlock.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace zvtest

void* operator new(std::size_t size) {
    return zvtest::allocateTracked(size);
}
void* operator new[](std::size_t size) {
    return zvtest::allocateTracked(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
