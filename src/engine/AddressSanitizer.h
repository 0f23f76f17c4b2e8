#pragma once
// Whether this build runs under AddressSanitizer (ZV_ASAN 1 or 0), and the
// poisoning our own pools use so that the sanitizer sees their free blocks
// as it sees malloc's. Without the sanitizer the macros do nothing.

#if defined(__SANITIZE_ADDRESS__)
#define ZV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ASAN 1
#endif
#endif
#ifndef ZV_ASAN
#define ZV_ASAN 0
#endif

#if ZV_ASAN
#include <sanitizer/asan_interface.h>
#define ZV_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define ZV_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define ZV_POISON(at, size) ((void)(at), (void)(size))
#define ZV_UNPOISON(at, size) ((void)(at), (void)(size))
#endif
