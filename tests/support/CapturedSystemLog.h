#pragma once
// Captures the program's system-log lines (platform::systemLog) for as long
// as it lives, so a test can assert what was reported.

#include <string>
#include <vector>

#include "system/SystemLog.h"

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

} // namespace zvtest
