/*
 * Keeps one process-wide sink, chosen on first use from ZV_DEBUG_LOG (empty, so discarding, unless
 * it is set). A print formats into a string only when a sink is installed, then hands the string
 * to that sink.
 */
#include "engine/DebugLog.h"

#include "engine/Format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dbg {

namespace {

Sink initialSink() {
    const char* env = std::getenv("ZV_DEBUG_LOG");
    if (env && *env && std::strcmp(env, "0") != 0)
        return [](const std::string& message) {
            std::fputs(message.c_str(), stderr);
            // Adds a newline only when the message lacks one, so each message ends exactly one
            // line.
            if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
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
    if (!sink || !format) return;
    va_list args;
    va_start(args, format);
    std::string message;
    const bool formatted = formatInto(message, format, args);
    va_end(args);
    // A message whose formatting fails is dropped.
    if (formatted) sink(message);
}

Sink setSink(Sink sink) {
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace dbg
