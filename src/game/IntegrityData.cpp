/*
 * Checks the manifest's MD5 against built-in data and turns the built-in script list into a digest
 * table keyed by "lua" URIs. The one-argument forms pass builtInIntegrityData.
 */
#include "game/IntegrityData.h"

#include <algorithm>

namespace zv {

bool checkManifestDigest(const std::string& name) {
    return checkManifestDigest(name, builtInIntegrityData());
}

bool checkManifestDigest(const std::string& name, const IntegrityData& data) {
    engine::Bytes bytes;
    engine::Files::get().readResource(name, bytes);
    const engine::Digest digest = engine::md5(bytes);
    // Every byte of the computed digest must equal the stored manifest digest, in order.
    return std::equal(digest.begin(), digest.end(), data.manifest);
}

std::unique_ptr<engine::Files::DigestTable> buildScriptDigestTable() {
    return buildScriptDigestTable(builtInIntegrityData());
}

std::unique_ptr<engine::Files::DigestTable> buildScriptDigestTable(const IntegrityData& data) {
    auto table = std::make_unique<engine::Files::DigestTable>();
    for (size_t i = 0; i < data.count; ++i) {
        engine::Digest digest;
        // Each entry's 16 stored bytes are copied into a fresh digest before it is keyed by
        // URI("lua", path).
        std::copy(data.scripts[i].digest, data.scripts[i].digest + 16, digest.begin());
        table->emplace(engine::URI("lua", data.scripts[i].path), digest);
    }
    return table;
}

} // namespace zv
