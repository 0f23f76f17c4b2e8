#include "engine/Format.h"

#include <cstdarg>
#include <cstdio>

const std::string& formatString(const char* format, ...) {
    static std::string result;
    if (!format)
        return result;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args); // the first pass consumes its list
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n >= 0) {
        // Format into n + 1 bytes (room for the terminator), then drop it.
        result.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&result[0], result.size(), format, args);
        result.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return result;
}
