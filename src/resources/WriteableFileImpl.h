#pragma once
// A file of a writeable scheme (class-info node "WriteableFileImpl" under
// "WriteableFile"), read and written through one C stdio stream.
//
// The stream is opened by the first operation that needs it and reopened
// whenever an operation needs another mode: reads use "r+" (the file must
// exist; it is never created by a read), appendData "a+". Appended bytes are
// buffered until flush(), a change of mode or destruction. setData replaces
// a regular file whole: the new content goes to a temporary file in the same
// folder, which then takes the file's name, so a failed write leaves the old
// content as it was. The file need not exist.

#include <cstdint>
#include <cstdio>
#include <string>

#include "resources/File.h"

namespace engine {

class WriteableFileImpl final : public WriteableFile {
    ZV_DECLARE_CLASS()
public:
    // `path`: the absolute path, the scheme's folder followed by the URI's path.
    // Nothing is opened or created yet.
    WriteableFileImpl(URI uri, std::string path);
    // Closes the stream (buffered writes reach the file).
    ~WriteableFileImpl() override;
    WriteableFileImpl(const WriteableFileImpl&) = delete;
    WriteableFileImpl& operator=(const WriteableFileImpl&) = delete;

    const URI& getURI() const override { return m_uri; }
    // The whole content from the start of the file, including writes still
    // buffered. Empty when the file does not exist, is empty, cannot be opened,
    // or is larger than kMaxFileReadSize or reads short (both logged).
    void getData(Bytes& bytes) override;
    void getData(Bytes& bytes, uint64_t limit) override;
    std::unique_ptr<FileStream> openStream() override;
    // The low 32 bits of the current size (buffered writes included); 0 when
    // it cannot be determined. Opens the file "r+" when no stream is open.
    uint32_t getSize() override;
    // Replaces the content, creating the file, through a temporary file and
    // a rename (the content is on disk when it returns; the old content stays
    // whole on any failure, which is logged). Something other than a regular
    // file at the path (a device, say) is written in place through a "w+"
    // stream. Empty `bytes` changes nothing.
    void setData(const Bytes& bytes) override;
    // Appends, creating the file. Empty `bytes` changes nothing. Failing to
    // open or a short write is logged.
    void appendData(const Bytes& bytes) override;
    // fflush of the open stream, if any (a failure is logged).
    void flush() override;

    // The absolute path (for code that opens the file itself, e.g. audio).
    const std::string& getPath() const { return m_path; }

private:
    // Ensures a stream open in `mode`: kept when already open in it,
    // reopened when open in another mode, opened otherwise. False (and no
    // stream) when the open fails.
    bool setMode(const char* mode);
    // Opens or reopens the stream in `mode` even when it is open in it already.
    bool openStream(const char* mode);
    void closeStream();
    // The size through the stream's end position; false (stream closed when
    // the seek failed) when it cannot be determined.
    bool querySize(uint64_t& size);
    // Writes every byte; the count actually written through `written`.
    bool writeAll(const Bytes& bytes, size_t& written);
    // setData of a regular (or missing) file: temporary file, then rename.
    void replaceFile(const Bytes& bytes);

    URI m_uri;
    std::string m_path;
    FILE* m_stream = nullptr;
    // The fopen mode of m_stream; empty while none is open.
    std::string m_mode;
};

} // namespace engine
