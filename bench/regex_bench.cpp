// The engine's regular expressions beside POSIX regcomp/regexec (REG_EXTENDED)
// on the same 10,000 generated file names:
//   Extension*  search of "\.([^.]+)$" and read group 1 (URI::getExtension),
//               with the pattern compiled once or on every call;
//   Listing*    whole match of a listing pattern whose meaning is the same in
//               both dialects (POSIX anchors it with ^...$).
// The counter "per_name" is the time per file name. Each benchmark first
// checks that both engines agree on every name.

#include "engine/Regex.h"

#include <benchmark/benchmark.h>

#include <regex.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Group 1 is the text after the last dot, since [^.]+ cannot cross one and $ ties it to the end:
// "dir/sub/file.tar.gz" gives "gz", "sounds/boom_12.wav" gives "wav".
const char* const kExtension = "\\.([^.]+)$";
const char* const kListing = "sounds/[a-z_]+[0-9]*\\.wav";
// regexec finds a match anywhere in the string, so these anchors make the POSIX side a
// whole-string match like the engine's regexMatch on kListing.
const char* const kListingPosix = "^sounds/[a-z_]+[0-9]*\\.wav$";
constexpr int kNames = 10000;

// Built once on the first call and shared by every benchmark; the fixed seed makes the same 10,000
// names on every run, so timings compare across runs and builds.
const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        const char* dirs[] = {"dir/sub/", "sounds/", "images/ui/", "levels/", "data.d/", ""};
        const char* stems[] = {"file", "boom_", "icon", "level", "click", "big_explosion"};
        const char* exts[] = {".png", ".wav", ".ogg", ".json", ".lua", ".tar.gz", "", ".wav"};
        std::vector<std::string> out;
        uint32_t state = 12345;
        // Each call advances the 32-bit state (wrapping on overflow), drops its low 8 bits and
        // reduces modulo n, giving a value in [0, n).
        auto next = [&state](uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        for (int i = 0; i < kNames; ++i) {
            std::string name = dirs[next(6)];
            name += stems[next(6)];
            // A number follows the stem for three of the four values of next(4); the stem also
            // stays bare, so names without digits occur.
            if (next(4) != 0) name += std::to_string(next(100000));
            name += exts[next(8)];
            out.push_back(name);
        }
        return out;
    }();
    return list;
}

// The rate counts kNames names per iteration per second, and kInvert turns it into seconds per
// name: one iteration of 2 ms gives 10,000 / 0.002 = 5e6 names/s, reported as 200 ns.
void perName(benchmark::State& state) {
    state.counters["per_name"] = benchmark::Counter(static_cast<double>(kNames),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The extension as each engine sees it ("" when there is none).
std::string extensionOurs(Regex* re, const std::string& name) {
    // These stay null and 0 when the search or the group read fails, and the function then returns
    // "".
    const char* begin = nullptr;
    int length = 0;
    if (regexSearch(re, name.c_str(), nullptr, nullptr) &&
        regexGetSubexpression(re, 1, &begin, &length))
        return std::string(begin, static_cast<size_t>(length));
    return "";
}

std::string extensionPosix(const regex_t* re, const std::string& name) {
    regmatch_t match[2];
    // With nmatch 2, match[0] is the whole match and match[1] group 1; rm_so is -1 when the group
    // took no part.
    if (regexec(re, name.c_str(), 2, match, 0) == 0 && match[1].rm_so >= 0)
        return name.substr(static_cast<size_t>(match[1].rm_so),
                           static_cast<size_t>(match[1].rm_eo - match[1].rm_so));
    return "";
}

bool enginesAgree() {
    // The static makes the check run once per process; every benchmark after the first reuses the
    // stored answer.
    static const bool agree = [] {
        RegexHandle ext(regexCompile(kExtension, nullptr));
        RegexHandle listing(regexCompile(kListing, nullptr));
        regex_t posixExt;
        regex_t posixListing;
        if (!ext || !listing || regcomp(&posixExt, kExtension, REG_EXTENDED) != 0) return false;
        // posixExt is already compiled here, so it must be released before returning.
        if (regcomp(&posixListing, kListingPosix, REG_EXTENDED | REG_NOSUB) != 0) {
            regfree(&posixExt);
            return false;
        }
        bool same = true;
        for (const std::string& name : names()) {
            // Once same is false the && skips both engines' calls, so the remaining names cost
            // almost nothing.
            same = same && extensionOurs(ext.get(), name) == extensionPosix(&posixExt, name);
            same = same && regexMatch(listing.get(), name.c_str()) ==
                               (regexec(&posixListing, name.c_str(), 0, nullptr, 0) == 0);
        }
        regfree(&posixExt);
        regfree(&posixListing);
        return same;
    }();
    return agree;
}

void ExtensionOurs(benchmark::State& state) {
    // Skipping before anything is compiled leaves the benchmark with no timed iterations.
    if (!enginesAgree()) return state.SkipWithError("the engines disagree on the names");
    RegexHandle re(regexCompile(kExtension, nullptr));
    for (auto _ : state) {
        for (const std::string& name : names()) {
            const char* begin = nullptr;
            int length = 0;
            // The group is read only after a successful search, as extensionOurs does, so both
            // sides time the same work.
            if (regexSearch(re.get(), name.c_str(), nullptr, nullptr))
                regexGetSubexpression(re.get(), 1, &begin, &length);
            benchmark::DoNotOptimize(begin);
            benchmark::DoNotOptimize(length);
        }
    }
    perName(state);
}

void ExtensionOursCompilePerCall(benchmark::State& state) {
    if (!enginesAgree()) return state.SkipWithError("the engines disagree on the names");
    for (auto _ : state) {
        for (const std::string& name : names()) {
            // Compiling and freeing inside the name loop charges one compile to every name, the
            // cost of not caching the pattern.
            Regex* re = regexCompile(kExtension, nullptr);
            const char* begin = nullptr;
            int length = 0;
            if (regexSearch(re, name.c_str(), nullptr, nullptr))
                regexGetSubexpression(re, 1, &begin, &length);
            benchmark::DoNotOptimize(begin);
            benchmark::DoNotOptimize(length);
            regexFree(re);
        }
    }
    perName(state);
}

void ExtensionPosix(benchmark::State& state) {
    if (!enginesAgree()) return state.SkipWithError("the engines disagree on the names");
    regex_t re;
    regcomp(&re, kExtension, REG_EXTENDED);
    for (auto _ : state) {
        for (const std::string& name : names()) {
            regmatch_t match[2];
            // Passing the result and the filled offsets to DoNotOptimize keeps the compiler from
            // dropping the call.
            benchmark::DoNotOptimize(regexec(&re, name.c_str(), 2, match, 0));
            benchmark::DoNotOptimize(match);
        }
    }
    regfree(&re);
    perName(state);
}

void ExtensionPosixCompilePerCall(benchmark::State& state) {
    if (!enginesAgree()) return state.SkipWithError("the engines disagree on the names");
    for (auto _ : state) {
        for (const std::string& name : names()) {
            regex_t re;
            regcomp(&re, kExtension, REG_EXTENDED);
            regmatch_t match[2];
            benchmark::DoNotOptimize(regexec(&re, name.c_str(), 2, match, 0));
            benchmark::DoNotOptimize(match);
            regfree(&re);
        }
    }
    perName(state);
}

void ListingOurs(benchmark::State& state) {
    if (!enginesAgree()) return state.SkipWithError("the engines disagree on the names");
    RegexHandle re(regexCompile(kListing, nullptr));
    for (auto _ : state) {
        int matched = 0;
        // Summing the booleans and passing the sum to DoNotOptimize keeps every match call in the
        // timed loop.
        for (const std::string& name : names())
            matched += regexMatch(re.get(), name.c_str());
        benchmark::DoNotOptimize(matched);
    }
    perName(state);
}

void ListingPosix(benchmark::State& state) {
    if (!enginesAgree()) return state.SkipWithError("the engines disagree on the names");
    regex_t re;
    // REG_NOSUB drops group offsets, which this yes-or-no match never reads, so regexec takes 0
    // and nullptr.
    regcomp(&re, kListingPosix, REG_EXTENDED | REG_NOSUB);
    for (auto _ : state) {
        int matched = 0;
        for (const std::string& name : names())
            matched += regexec(&re, name.c_str(), 0, nullptr, 0) == 0;
        benchmark::DoNotOptimize(matched);
    }
    regfree(&re);
    perName(state);
}

// Each engine's benchmark is registered right beside its POSIX peer, so they run in pairs in this
// order.
BENCHMARK(ExtensionOurs);
BENCHMARK(ExtensionPosix);
BENCHMARK(ExtensionOursCompilePerCall);
BENCHMARK(ExtensionPosixCompilePerCall);
BENCHMARK(ListingOurs);
BENCHMARK(ListingPosix);

} // namespace

BENCHMARK_MAIN();
