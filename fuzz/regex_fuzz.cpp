// Pattern and text from one input: the bytes before the first NUL are the
// pattern, the bytes after it the text (up to its own NUL). An input without a
// NUL is matched against itself. Compiles, searches, matches the whole text and
// reads every capture, checking that whatever comes back lies inside the text.

#include "engine/Regex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkCaptures(Regex* re, int groups, const std::string& text) {
    const char* first = text.c_str();
    const char* last = first + text.size();
    for (int group = -1; group <= groups + 1; ++group) {
        const char* begin = nullptr;
        int length = -1;
        if (regexGetSubexpression(re, group, &begin, &length)) {
            check(group >= 0 && group <= groups);
            check(begin >= first && length >= 0 && length <= last - begin);
        } else {
            check(begin == nullptr && length == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const size_t split = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    const std::string pattern(bytes, split);
    std::string text = nul ? std::string(bytes + split + 1, size - split - 1) : pattern;
    text.resize(std::strlen(text.c_str()));

    const char* error = nullptr;
    RegexHandle re(regexCompile(pattern.c_str(), &error));
    if (!re) {
        check(error != nullptr);
        return 0;
    }
    int groups = 0; // an upper bound: every capturing group starts with '('
    for (char c : pattern)
        groups += c == '(';

    const char* begin = nullptr;
    const char* end = nullptr;
    if (regexSearch(re.get(), text.c_str(), &begin, &end)) {
        check(!text.empty());
        check(begin >= text.c_str() && begin < text.c_str() + text.size());
        check(end >= begin && end <= text.c_str() + text.size());
        const char* g0 = nullptr;
        int length = 0;
        check(regexGetSubexpression(re.get(), 0, &g0, &length));
        check(g0 == begin && g0 + length == end);
    } else {
        check(begin == nullptr && end == nullptr);
        check(!regexGetSubexpression(re.get(), 0, nullptr, nullptr));
    }
    checkCaptures(re.get(), groups, text);

    if (regexMatch(re.get(), text.c_str())) {
        const char* g0 = nullptr;
        int length = 0;
        check(regexGetSubexpression(re.get(), 0, &g0, &length));
        check(g0 == text.c_str() && static_cast<size_t>(length) == text.size());
    }
    checkCaptures(re.get(), groups, text);
    return 0;
}
