#pragma once
// Helpers shared by the storage tests: log capture and text surgery on a
// saved file.

#include <string>
#include <vector>

#include "platform/SystemLog.h"

namespace zvtest {

struct CapturedSystemLog {
    std::vector<std::string> lines;
    platform::ScopedSystemLogSink sink{[this](const std::string& l) { lines.push_back(l); }};
    bool contains(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// `text` with the first occurrence of `from` replaced by `to` (unchanged
// when there is none).
inline std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace zvtest
