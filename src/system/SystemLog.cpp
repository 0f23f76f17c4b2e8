/*
 * Formats printf-style messages into a single line and hands it to the installed sink. When no
 * sink is installed, it writes the line to standard error after a local-time stamp, the program's
 * short name and its process id. The sink is a function-local static shared by systemLog and
 * setSystemLogSink, so it exists from the first call to either of them.
 */
#include "system/SystemLog.h"

#include "engine/Format.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

SystemLogSink& currentSink() {
    static SystemLogSink sink;
    return sink;
}

void writeToStandardError(const std::string& line) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If localtime_r fails, the stamp stays empty and the line starts with a blank.
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s %s[%d] %s\n", stamp, program_invocation_short_name,
                 static_cast<int>(getpid()), line.c_str());
}

} // namespace

void systemLog(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string line;
    const bool formatted = formatInto(line, format, args);
    va_end(args);
    if (!formatted) return;
    // Only trailing newlines are stripped, so "x\n\n" becomes "x". Newlines inside the message
    // stay, which makes a multi-line message such as the support-directory failure span several
    // lines.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (const SystemLogSink& sink = currentSink())
        sink(line);
    else
        writeToStandardError(line);
}

SystemLogSink setSystemLogSink(SystemLogSink sink) {
    SystemLogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace platform
