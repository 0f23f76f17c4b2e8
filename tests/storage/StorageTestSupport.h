#pragma once
// Text surgery on a saved file for the storage tests.

#include <string>

#include "support/CapturedSystemLog.h"

namespace zvtest {

// `text` with the first occurrence of `from` replaced by `to` (unchanged
// when there is none).
inline std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace zvtest
