#pragma once
// The program's own messages to the person running it (a GL error at
// start-up, a swap interval the driver refuses): one line each on standard
// error, after the local time and "<program>[<pid>]". Unlike the engine's
// debug log these are always written. Tests capture the lines with
// ScopedSystemLogSink. Main thread only.

#include <functional>
#include <string>

namespace platform {

// The message without the time and program prefix and without a newline.
using SystemLogSink = std::function<void(const std::string& line)>;

// printf-style; a null format writes nothing.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs `sink` (empty: standard error) and returns the previous one.
SystemLogSink setSystemLogSink(SystemLogSink sink);

// Installs a sink for the lifetime of the object, then restores the previous one.
class ScopedSystemLogSink {
public:
    explicit ScopedSystemLogSink(SystemLogSink sink)
        : m_previous(setSystemLogSink(std::move(sink))) {}
    ~ScopedSystemLogSink() { setSystemLogSink(std::move(m_previous)); }
    ScopedSystemLogSink(const ScopedSystemLogSink&) = delete;
    ScopedSystemLogSink& operator=(const ScopedSystemLogSink&) = delete;

private:
    SystemLogSink m_previous;
};

} // namespace platform
