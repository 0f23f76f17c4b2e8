// The options every executable of the sanitizer build starts with; the
// environment's ASAN_OPTIONS still overrides them one by one. Linked into
// executables only (see cmake/ZvOptions.cmake).
//
// intercept_tls_get_addr=0: the runtime's record of each thread's dynamic
// TLS blocks guesses a block's extent from the 16 bytes before it whenever
// the block starts 16 bytes into a page, a layout of old glibc. Here those
// bytes are the allocator's own chunk header, so the leak checker is handed
// a range near address zero and its tracer dies at exit ("Tracer caught
// signal 11"). Whether a block lands there depends on the allocations before
// it, down to the length of the executable's path. Without the record the
// blocks are still found: each is a heap chunk reached from the thread's
// control block through glibc's DTV, which the checker scans as static TLS.

#include "engine/AddressSanitizer.h"

#if ZV_ASAN
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
