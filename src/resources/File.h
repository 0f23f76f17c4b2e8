#pragma once
// File handles handed out by the file layer (Files). Handles are shared by
// reference count and do not refer back to the file layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/URI.h"
#include "resources/FileStream.h"

namespace engine {

using Bytes = std::vector<uint8_t>;

// The largest content getData reads into memory (1 GiB). A larger file gives
// empty bytes and a log line instead of an allocation of its size.
constexpr uint64_t kMaxFileReadSize = uint64_t(1) << 30;

// Abstract file handle (class-info node "File" under "class_base").
class File : public class_base {
    ZV_DECLARE_CLASS()
public:
    ~File() override;
    virtual const URI& getURI() const = 0;
    // Fills `bytes` with the whole content; `bytes` is emptied first and
    // stays empty on any failure.
    virtual void getData(Bytes& bytes) = 0;
    // The same for a reader with a smaller bound: a file larger than `limit`
    // bytes is not read (`bytes` stays empty, a log line says so).
    virtual void getData(Bytes& bytes, uint64_t limit) = 0;
    // The content as a stream read in pieces (see FileStream); null when the
    // file is missing or not a regular file.
    virtual std::unique_ptr<FileStream> openStream() = 0;
    // Content size in bytes; 0 when it cannot be determined.
    virtual uint32_t getSize() = 0;
};

// A file that can be written (class-info node "WriteableFile" under "File").
class WriteableFile : public File {
    ZV_DECLARE_CLASS()
public:
    ~WriteableFile() override;
    // Replaces the content (an empty vector changes nothing).
    virtual void setData(const Bytes& bytes) = 0;
    // Appends to the content (an empty vector changes nothing).
    virtual void appendData(const Bytes& bytes) = 0;
    // Pushes buffered writes to disk.
    virtual void flush() = 0;
};

using FilePtr = std::shared_ptr<File>;

} // namespace engine
