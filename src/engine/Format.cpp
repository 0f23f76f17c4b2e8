/*
 * Provides printf-style formatting. The output is measured with one vsnprintf pass over a copied
 * argument list, then written with a second pass into a buffer of exactly that size. formatString
 * keeps its result in one static string shared by every call.
 */
#include "engine/Format.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

const std::string& formatString(const char* format, ...) {
    static std::string result;
    if (!format) return result;
    va_list args;
    va_start(args, format);
    formatInto(result, format, args);
    va_end(args);
    return result;
}

bool formatInto(std::string& out, const char* format, va_list args) {
    if (!format) return false;
    va_list measure;
    va_copy(measure, args); // the first pass consumes its list
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) return false;
    // One extra byte for the terminating null that vsnprintf writes; the resize below drops it
    // again.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    out = std::move(text);
    return true;
}
