// MD5 through nettle.

#include <nettle/md5.h>

#include "engine/DebugLog.h"
#include "resources/Files.h"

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

Digest md5(const FilePtr& file) {
    Bytes bytes;
    if (file)
        file->getData(bytes);
    else
        dbg::print("engine::md5 - null file; hashing no bytes");
    return md5(bytes);
}

} // namespace engine
