// Arbitrary text through the manifest reader. It must return (never throw,
// crash or recurse without bound), and what it accepts must hold the
// reader's promises: at least one entry, every string free of NUL bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resources/Manifest.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool hasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Files::Manifest manifest;
    const bool ok = manifest.parse(text);
    check(ok == !manifest.entries.empty());
    for (const engine::Files::SchemeEntry& entry : manifest.entries)
        check(!hasNul(entry.scheme) && !hasNul(entry.path) && !hasNul(entry.mode));
    return 0;
}
