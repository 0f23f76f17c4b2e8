#pragma once
// The largest block the program asks operator new for while tracking is on,
// for tests that show a reader never holds a whole file or picture at once.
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

// Forgets what was seen and starts tracking.
inline void startTrackingLargestBlock() {
    g_largestBlock = 0;
    g_trackLargestBlock = true;
}

// Stops tracking; the largest block asked for since the start, in bytes.
inline std::size_t stopTrackingLargestBlock() {
    g_trackLargestBlock = false;
    return g_largestBlock.load();
}

inline void* allocateTracked(std::size_t size) {
    if (g_trackLargestBlock.load(std::memory_order_relaxed)) {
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
