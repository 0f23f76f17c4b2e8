#pragma once
// printf-style formatting into one process-wide string.

#include <cstdarg>
#include <string>

// Formats into the shared result string and returns it. Every call
// overwrites the previous result, so callers copy it at once. A format error
// leaves the string as it was.
const std::string& formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats `format` with `args` into a new string; false (out untouched) for
// a null format or a format error. `args` is consumed.
bool formatInto(std::string& out, const char* format, va_list args);
