// MD5 through nettle.

#include <nettle/md5.h>

#include "engine/DebugLog.h"
#include "resources/Files.h"

#include <memory>
#include <vector>

namespace engine {

Digest md5(const void* data, size_t length) {
    if (!data && length > 0) {
        dbg::print("engine::md5 - null data with a length of %zu bytes; hashing no bytes", length);
        length = 0;
    }
    md5_ctx context;
    md5_init(&context);
    if (length > 0) md5_update(&context, length, static_cast<const uint8_t*>(data));
    Digest digest{};
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

Digest md5(const Bytes& bytes) {
    return md5(bytes.data(), bytes.size());
}

// Read a piece at a time: a large file is never held whole for its digest.
Digest md5(const FilePtr& file) {
    md5_ctx context;
    md5_init(&context);
    std::unique_ptr<FileStream> stream = file ? file->openStream() : nullptr;
    if (!file) dbg::print("engine::md5 - null file; hashing no bytes");
    if (stream) {
        std::vector<uint8_t> piece(size_t(1) << 16);
        uint64_t offset = 0;
        for (;;) {
            const int64_t got = stream->readAt(offset, piece.data(), piece.size());
            if (got <= 0) {
                // A read error hashes as no bytes, as an unreadable file always has.
                if (got < 0) md5_init(&context);
                break;
            }
            md5_update(&context, size_t(got), piece.data());
            offset += uint64_t(got);
        }
    }
    Digest digest{};
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

} // namespace engine
