#pragma once
// Built-in integrity data: the expected MD5 of the bundle's "manifest.json"
// and of every shipped script. Both are taken from the bundle the program
// ships when the program is built (cmake/ZvIntegrity.cmake): a changed
// manifest gives the file layer no schemes at start-up, and a script that
// is changed, added or not listed is refused on a verified "lua" scheme.
//
// Start-up (the host):
//   if (zv::checkManifestDigest("manifest.json")) {
//       files.loadManifest("manifest.json");
//       files.setExpectedDigests(zv::buildScriptDigestTable());
//   }

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "resources/Files.h"

namespace zv {

// One shipped script: its path under the "lua" scheme and its digest (16
// zero bytes for a script the bundle did not have when it was built).
struct ScriptDigest {
    const char* path;
    uint8_t digest[16];
};

// A set of integrity data, as the build generates it.
struct IntegrityData {
    uint8_t manifest[16];
    // In the order of the shipped-scripts list (115 of them).
    const ScriptDigest* scripts;
    size_t count;
};

// The data of the bundle the program was built with.
const IntegrityData& builtInIntegrityData();

// True when the bundle resource `name` (in the file layer's resource folder)
// has the built-in manifest digest: its exact bytes, a missing file reading
// as no bytes.
bool checkManifestDigest(const std::string& name);
bool checkManifestDigest(const std::string& name, const IntegrityData& data);

// A new table of the built-in script digests keyed by URI("lua", path), for
// engine::Files::setExpectedDigests.
std::unique_ptr<engine::Files::DigestTable> buildScriptDigestTable();
std::unique_ptr<engine::Files::DigestTable> buildScriptDigestTable(const IntegrityData& data);

} // namespace zv
