// MD5 through nettle.

#include <nettle/md5.h>

#include "engine/DebugLog.h"
#include "resources/Files.h"

#include <cstdint>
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

namespace {

// Hashes the file's content a piece at a time: a large file is never held
// whole for its digest. False, with nothing hashed, when the content is
// longer than `limit` bytes: that is seen from the size the file had when it
// was opened, or once more than `limit` bytes have been read.
bool hashFile(const FilePtr& file, uint64_t limit, md5_ctx& context) {
    md5_init(&context);
    std::unique_ptr<FileStream> stream = file ? file->openStream() : nullptr;
    if (!file) dbg::print("engine::md5 - null file; hashing no bytes");
    if (!stream) return true;
    if (stream->size() > limit) return false;
    std::vector<uint8_t> piece(size_t(1) << 16);
    uint64_t offset = 0;
    for (;;) {
        const int64_t got = stream->readAt(offset, piece.data(), piece.size());
        if (got <= 0) {
            // A read error hashes as no bytes, as an unreadable file always has.
            if (got < 0) md5_init(&context);
            return true;
        }
        offset += uint64_t(got);
        if (offset > limit) {
            md5_init(&context);
            return false;
        }
        md5_update(&context, size_t(got), piece.data());
    }
}

} // namespace

Digest md5(const FilePtr& file) {
    md5_ctx context;
    hashFile(file, UINT64_MAX, context);
    Digest digest{};
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

std::optional<Digest> md5(const FilePtr& file, uint64_t limit) {
    md5_ctx context;
    if (!hashFile(file, limit, context)) return std::nullopt;
    Digest digest{};
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

} // namespace engine
