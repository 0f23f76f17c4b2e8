#include "resources/WriteableFileImpl.h"

#include "engine/DebugLog.h"

namespace engine {

ZV_DEFINE_CLASS(WriteableFileImpl, WriteableFile, "WriteableFileImpl")

WriteableFileImpl::WriteableFileImpl(URI uri, std::string path)
    : m_uri(std::move(uri)), m_path(std::move(path)) {}

WriteableFileImpl::~WriteableFileImpl() {
    closeStream();
}

bool WriteableFileImpl::setMode(const char* mode) {
    if (m_stream && m_mode == mode) return true;
    return openStream(mode);
}

bool WriteableFileImpl::openStream(const char* mode) {
    // freopen closes the old stream whatever happens to the new one.
    m_stream =
        m_stream ? std::freopen(m_path.c_str(), mode, m_stream) : std::fopen(m_path.c_str(), mode);
    m_mode = m_stream ? mode : "";
    return m_stream != nullptr;
}

void WriteableFileImpl::closeStream() {
    if (!m_stream) return;
    if (std::fclose(m_stream) != 0)
        dbg::print("WriteableFileImpl - error closing file: '%s'", m_path.c_str());
    m_stream = nullptr;
    m_mode.clear();
}

bool WriteableFileImpl::querySize(uint64_t& size) {
    if (!m_stream && !setMode("r+")) return false;
    const long position = std::ftell(m_stream);
    if (std::fseek(m_stream, 0, SEEK_END) != 0) {
        closeStream();
        return false;
    }
    const long end = std::ftell(m_stream);
    if (position >= 0) std::fseek(m_stream, position, SEEK_SET);
    if (end < 0) return false;
    size = static_cast<uint64_t>(end);
    return true;
}

uint32_t WriteableFileImpl::getSize() {
    uint64_t size = 0;
    return querySize(size) ? static_cast<uint32_t>(size) : 0;
}

void WriteableFileImpl::getData(Bytes& bytes) {
    bytes.clear();
    uint64_t size = 0;
    if (!setMode("r+") || !querySize(size) || size == 0) return;
    if (size > kMaxFileReadSize) {
        dbg::print("WriteableFileImpl::getData - error reading file, only read 0 out of %llu bytes",
                   static_cast<unsigned long long>(size));
        return;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t read = 0;
    if (std::fseek(m_stream, 0, SEEK_SET) == 0)
        read = std::fread(bytes.data(), 1, bytes.size(), m_stream);
    if (read != bytes.size()) {
        dbg::print(
            "WriteableFileImpl::getData - error reading file, only read %zu out of %zu bytes", read,
            bytes.size());
        bytes.clear();
    }
}

bool WriteableFileImpl::writeAll(const Bytes& bytes, size_t& written) {
    written = std::fwrite(bytes.data(), 1, bytes.size(), m_stream);
    return written == bytes.size();
}

void WriteableFileImpl::setData(const Bytes& bytes) {
    if (bytes.empty()) return;
    if (!openStream("w+")) {
        dbg::print("WriteableFileImpl::setData - unable to set w+ mode");
        return;
    }
    size_t written = 0;
    if (!writeAll(bytes, written))
        dbg::print(
            "WriteableFileImpl::setData - error writing file, only wrote %zu out of %zu bytes",
            written, bytes.size());
}

void WriteableFileImpl::appendData(const Bytes& bytes) {
    if (bytes.empty()) return;
    if (!setMode("a+")) {
        dbg::print("WriteableFileImpl::appendData - unable to set a+ mode");
        return;
    }
    size_t written = 0;
    if (!writeAll(bytes, written))
        dbg::print("WriteableFileImpl::appendData - error appending to file, only wrote %zu out of "
                   "%zu bytes",
                   written, bytes.size());
}

void WriteableFileImpl::flush() {
    if (m_stream && std::fflush(m_stream) != 0)
        dbg::print("WriteableFileImpl::flush - error flushing file: '%s'", m_path.c_str());
}

} // namespace engine
