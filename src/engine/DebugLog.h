#pragma once
// The engine debug log. Messages are discarded unless a sink is installed:
// tests install one to assert log lines; setting the environment variable
// ZV_DEBUG_LOG to a non-empty value other than "0" prints them to stderr.
// Script text reaches the log only as an argument ("%s"), never as a format.

#include <functional>
#include <string>

namespace dbg {

using Sink = std::function<void(const std::string& message)>;

// printf-style; formats only when a sink is installed.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs `sink` (an empty one discards) and returns the previous sink.
Sink setSink(Sink sink);

// Installs the sink for the lifetime of the object, then restores the previous one.
class ScopedSink {
public:
    explicit ScopedSink(Sink sink) : m_previous(setSink(std::move(sink))) {}
    ~ScopedSink() { setSink(std::move(m_previous)); }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    Sink m_previous;
};

} // namespace dbg
