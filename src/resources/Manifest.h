#pragma once
// The resource manifest's reader: a JSON object whose "schemes" array holds
// one object per scheme, read into Files::SchemeEntry records.
//
//   {"schemes": [{"scheme": "tex", "path": "textures", "mode": "r", "verify": false}]}

#include <cstddef>
#include <string>
#include <vector>

#include "resources/Files.h"

namespace engine {

struct Files::Manifest {
    // Bounds: a manifest file of more than kMaxBytes is not read; JSON
    // nesting deeper than kMaxDepth fails the parse.
    static constexpr size_t kMaxBytes = size_t(64) << 10;
    static constexpr unsigned kMaxDepth = 64;

    std::vector<SchemeEntry> entries;

    // Replaces `entries` with the entries of `text` (UTF-8 JSON; comments are
    // allowed and ignored). The root must be an object (or null) and its
    // "schemes" an array (or null or missing); otherwise, or when the text is
    // not JSON, the result is false. An element that is not an object, or
    // whose "scheme", "path" or "mode" is missing, not a string or holds a NUL
    // byte, is skipped with a log line. "verify" is false when missing or
    // null, a boolean's value, true for a non-zero number, a non-empty string,
    // a non-empty array or object. True only when at least one entry was read.
    bool parse(const std::string& text);
};

} // namespace engine
