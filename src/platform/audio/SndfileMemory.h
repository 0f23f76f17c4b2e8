#pragma once
// libsndfile over bytes in memory, so that what is decoded is exactly what
// the file layer handed out (and digest-checked). The bytes must outlive
// the open file.

#include <sndfile.h>

#include <cstdint>

#include "resources/File.h"

namespace platform {

struct SndfileMemory {
    const engine::Bytes* bytes = nullptr;
    sf_count_t position = 0;
};

// Opens `memory` (its position reset) for reading; null on failure, with
// sf_error(nullptr) telling why. Close with sf_close.
SNDFILE* openSndfileMemory(SndfileMemory& memory, SF_INFO& info);

} // namespace platform
