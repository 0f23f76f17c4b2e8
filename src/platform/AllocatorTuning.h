#pragma once
// The C library's allocator, set up once at start-up for a program that
// draws frames: the GL driver allocates and frees large blocks every frame,
// and by default glibc gives such blocks back to the kernel (unmapping them
// or trimming the heap) only to fault the same pages in again on the next
// frame. Raising the mmap and trim thresholds keeps those pages in the
// process; memory in use does not grow, only what is kept between frames.

namespace platform {

// Blocks up to 32 MiB come from the heap instead of their own mappings, and
// a heap keeps up to 64 MiB of free memory at its top. Call before the
// window and GL context are made. Idempotent.
void tuneAllocator();

} // namespace platform
