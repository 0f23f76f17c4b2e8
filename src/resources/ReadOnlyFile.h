#pragma once
// A file of a read-only scheme (class-info node "ReadOnlyFile" under "File").
// It names a path listed when the manifest was applied; the file is not held
// open: each getData opens it afresh and reads it from the start. A file that
// has disappeared since is still a valid handle whose reads give nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "resources/File.h"

namespace engine {

class ReadOnlyFile final : public File {
    ZV_DECLARE_CLASS()
public:
    // `path`: the absolute path, the scheme's folder followed by the URI's path.
    ReadOnlyFile(URI uri, std::string path);

    const URI& getURI() const override { return m_uri; }
    // The whole content. Empty (with a log line) when the file is larger than
    // kMaxFileReadSize or shorter than its cached size; empty without one
    // when it is empty, missing or cannot be opened.
    void getData(Bytes& bytes) override;
    void getData(Bytes& bytes, uint64_t limit) override;
    std::unique_ptr<FileStream> openStream() override;
    // The low 32 bits of the file's size; 0 when it cannot be determined.
    // The first successful query is cached for the handle's lifetime.
    uint32_t getSize() override;

    // The absolute path (for code that opens the file itself, e.g. audio).
    const std::string& getPath() const { return m_path; }

private:
    // The full 64-bit size, cached once known; false when it cannot be read.
    bool querySize(uint64_t& size);

    URI m_uri;
    std::optional<uint64_t> m_size;
    std::string m_path;
};

} // namespace engine
