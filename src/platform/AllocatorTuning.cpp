#include "platform/AllocatorTuning.h"

#include <malloc.h>

namespace platform {

void tuneAllocator() {
    // Setting either threshold also stops glibc from adjusting them itself.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace platform
