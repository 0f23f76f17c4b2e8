/*
 * Implements ReadOnlyFile: querySize reads the size through std::filesystem once and caches it,
 * getData checks that size against its limits before reading the whole file with stdio, and
 * openStream hands the path to FileStream::open.
 */
#include "resources/ReadOnlyFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/DebugLog.h"

namespace engine {

ZV_DEFINE_CLASS(ReadOnlyFile, File, "ReadOnlyFile")

ReadOnlyFile::ReadOnlyFile(URI uri, std::string path)
    : m_uri(std::move(uri)), m_path(std::move(path)) {}

bool ReadOnlyFile::querySize(uint64_t& size) {
    if (!m_size) {
        std::error_code error;
        // This overload does not throw; on error m_size stays empty, so a later query tries again.
        const std::uintmax_t bytes = std::filesystem::file_size(m_path, error);
        if (error) return false;
        m_size = static_cast<uint64_t>(bytes);
    }
    size = *m_size;
    return true;
}

uint32_t ReadOnlyFile::getSize() {
    uint64_t size = 0;
    // The cast keeps the low 32 bits: a file of 4 GiB plus one byte reports 1.
    return querySize(size) ? static_cast<uint32_t>(size) : 0;
}

void ReadOnlyFile::getData(Bytes& bytes) {
    getData(bytes, kMaxFileReadSize);
}

void ReadOnlyFile::getData(Bytes& bytes, uint64_t limit) {
    bytes.clear();
    uint64_t size = 0;
    // An empty or unsized file gives empty bytes with no log line.
    if (!querySize(size) || size == 0) return;
    if (size > kMaxFileReadSize || size > limit) {
        dbg::print("ReadOnlyFile::getData - error reading file, only read 0 out of %llu bytes",
                   static_cast<unsigned long long>(size));
        return;
    }
    FILE* stream = std::fopen(m_path.c_str(), "r");
    if (!stream) return;
    // The buffer is sized from the cached size: a file that has shrunk reads short and is cleared
    // below, and one that has grown is read only up to that size.
    bytes.resize(static_cast<size_t>(size));
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
    std::fclose(stream);
    if (read != bytes.size()) {
        dbg::print("ReadOnlyFile::getData - error reading file, only read %zu out of %zu bytes",
                   read, bytes.size());
        bytes.clear();
    }
}

std::unique_ptr<FileStream> ReadOnlyFile::openStream() {
    return FileStream::open(m_path);
}

} // namespace engine
