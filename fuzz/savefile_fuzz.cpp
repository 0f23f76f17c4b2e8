// Arbitrary bytes as a save file. Loading must return (never crash or
// recurse without bound), and the store must be empty unless the file's
// checksum matches its data; walking a loaded store (keys, every getter)
// must hold too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScratchFile.h"
#include "system/PlistXml.h"
#include "storage/HashedVerificationBackend.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// True when the text is a save file whose checksum matches its data.
bool verifies(const uint8_t* data, size_t size) {
    auto file = platform::parsePlistXml(reinterpret_cast<const char*>(data), size);
    if (!file || !file->isDict()) return false;
    const auto& parts = *file->asDict();
    auto store = parts.find("data");
    auto ts = parts.find("ts");
    auto sum = parts.find("checksum");
    if (store == parts.end() || ts == parts.end() || sum == parts.end()) return false;
    if (!store->second.isDict() || !ts->second.isNumber() ||
        sum->second.kind() != platform::PlistValue::Kind::Data || sum->second.dataValue().size() != 16)
        return false;
    uint8_t digest[16];
    storage::HashedVerificationBackend::checksum(*store->second.asDict(), ts->second.intValue(),
                                                 storage::getVerificationTable(1), digest);
    return std::memcmp(digest, sum->second.dataValue().data(), 16) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzsupport::writeScratchFile("userdata.plist", data, size);

    storage::HashedVerificationBackend backend(path, true);
    check(!backend.dirty());
    if (!backend.keys(nullptr).empty()) check(verifies(data, size));
    for (const auto& [key, group] : backend.keys(nullptr)) {
        const char* g = group.empty() ? nullptr : group.c_str();
        backend.getBool(false, key.c_str(), g);
        backend.getInt(0, key.c_str(), g);
        backend.getUInt(0, key.c_str(), g);
        backend.getInt64(0, key.c_str(), g);
        backend.getUInt64(0, key.c_str(), g);
        backend.getDouble(0, key.c_str(), g);
        backend.getString("", key.c_str(), g);
        storage::ByteVector bytes;
        backend.getData(bytes, key.c_str(), g);
    }
    backend.getInt(0, "high_score", "scores");
    check(!backend.dirty());
    return 0;
}
