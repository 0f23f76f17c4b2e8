#pragma once
// The process-wide file layer: maps each URI scheme declared in the resource
// manifest to a folder with an access mode and hands out shared file handles.
//
// (Interface agreed between the resources pieces; see Files.cpp for the
// behaviour.)

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/URI.h"
#include "resources/File.h"

namespace engine {

using Digest = std::array<uint8_t, 16>;

// MD5 of bytes, of a file's whole content, of a memory range.
Digest md5(const Bytes& bytes);
Digest md5(const FilePtr& file);
Digest md5(const void* data, size_t length);

class Files {
public:
    // Expected digests of the files of verified schemes, by URI.
    using DigestTable = std::map<URI, Digest>;

    static Files& get();

    // Reads `name` from the resource folder and applies it.
    void loadManifest(const std::string& name);
    // Installs the table of expected digests (replacing any earlier one).
    void setExpectedDigests(std::unique_ptr<DigestTable> table);

    // The file named by `uri`, or an empty handle.
    FilePtr getFile(const URI& uri);
    // Appends every file of `scheme` whose relative path matches `pattern` as a whole.
    void getFiles(std::vector<FilePtr>& list, const std::string& scheme, const std::string& pattern);

    // The folder standing in for the application bundle's resources
    // ("Resources" beside the executable unless set; tests point it elsewhere).
    void setResourceFolder(const std::string& folder);
    const std::string& getResourceFolder() const;
};

} // namespace engine
