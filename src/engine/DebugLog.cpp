#include "engine/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dbg {

namespace {

Sink initialSink() {
    const char* env = std::getenv("ZV_DEBUG_LOG");
    if (env && *env && std::strcmp(env, "0") != 0)
        return [](const std::string& message) {
            std::fputs(message.c_str(), stderr);
            if (message.empty() || message.back() != '\n')
                std::fputc('\n', stderr);
        };
    return {};
}

Sink& currentSink() {
    static Sink sink = initialSink();
    return sink;
}

} // namespace

void print(const char* format, ...) {
    Sink& sink = currentSink();
    if (!sink || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        va_end(args);
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    sink(std::string(buffer.data(), static_cast<size_t>(n)));
}

Sink setSink(Sink sink) {
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace dbg
