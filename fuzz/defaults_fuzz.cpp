// Arbitrary bytes as the preferences file, and as any property list. Reading
// must return (never crash or recurse without bound); a text that parses
// must write back to a text that parses to the same value, so a store read
// from disk always survives its next write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ScratchFile.h"
#include "system/PlistXml.h"
#include "system/UserDefaults.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool holdsDate(const platform::PlistValue& v) {
    if (v.kind() == platform::PlistValue::Kind::Date) return true;
    if (const auto* a = v.asArray())
        for (const auto& item : *a)
            if (holdsDate(item)) return true;
    if (const auto* d = v.asDict())
        for (const auto& entry : *d)
            if (holdsDate(entry.second)) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    if (auto value = platform::parsePlistXml(text, size)) {
        // Dates keep whole seconds only; everything else is exact.
        if (!holdsDate(*value)) {
            auto written = platform::writePlistXml(*value);
            check(written.has_value());
            auto back = platform::parsePlistXml(written->data(), written->size());
            check(back.has_value() && *back == *value);
        }
    }

    const std::string& path = fuzzsupport::writeScratchFile("defaults.plist", data, size);
    platform::UserDefaults defaults(path);
    check(!defaults.dirty());
    for (const char* key : {"__launch_count", "__fullscreen", "___IS_SOUND_ON", "a"}) {
        defaults.hasObject(key);
        defaults.integerForKey(key);
        defaults.boolForKey(key);
        defaults.doubleForKey(key);
        defaults.stringForKey(key);
    }
    return 0;
}
