// JSON reader throughput on a generated 1 MB document, tokens consumed by a
// no-op sink, with jsoncpp's full parse (building its tree) as the peer.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

#include "script/evt/Callback.h"
#include "script/json/JsonReader.h"

namespace {

// About 1 MB of mixed content: objects with keys, strings (some escaped),
// integers, floats, literals and small nested arrays.
const std::string& document() {
    static const std::string text = [] {
        std::string s = "[";
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; s.size() < 1000000; ++i) {
            if (i > 0) s += ',';
            s += "{\"id\":" + std::to_string(next() % 100000) + ",\"name\":\"item number " +
                 std::to_string(i) + "\\twith \\u00e9scape\"" +
                 ",\"score\":" + std::to_string(next() % 1000) + "." +
                 std::to_string(next() % 1000) + "e-2" +
                 ",\"active\":" + (next() % 2 ? "true" : "false") +
                 ",\"parent\":null,\"tags\":[\"a\",\"bc\",\"def\"]" + ",\"pos\":[" +
                 std::to_string(next() % 640) + "," + std::to_string(next() % 480) + ",-" +
                 std::to_string(next() % 10) + "]}";
        }
        s += "]";
        return s;
    }();
    return text;
}

int countToken(void* context, int, const void*) {
    ++*static_cast<long*>(context);
    return 1;
}

void BM_ReaderNoOpSink(benchmark::State& state) {
    const std::string& text = document();
    long tokens = 0;
    for (auto _ : state) {
        json::ParserConfig config;
        json::ParserConfig::init(config);
        config.callback = &countToken;
        config.context = &tokens;
        json::Parser* parser = json::Parser::create(&config);
        bool ok = true;
        for (char c : text)
            ok = json::Parser::feed(parser, static_cast<unsigned char>(c)) && ok;
        ok = json::Parser::finish(parser) && ok;
        json::Parser::destroy(parser);
        if (!ok) state.SkipWithError("document rejected");
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["tokens"] =
        static_cast<double>(tokens) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReaderNoOpSink)->Unit(benchmark::kMillisecond);

void noOp(void*, void* payload) {
    benchmark::DoNotOptimize(payload);
}

// The same through json::parse and an evt::Callback (what the script binding uses).
void BM_ParseWithCallback(benchmark::State& state) {
    const std::string& text = document();
    const evt::Callback callback = evt::makeCallback(&noOp, nullptr);
    for (auto _ : state) {
        if (!json::parse(text, &callback)) state.SkipWithError("document rejected");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseWithCallback)->Unit(benchmark::kMillisecond);

void BM_JsoncppTree(benchmark::State& state) {
    const std::string& text = document();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        Json::Value root;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            state.SkipWithError("document rejected");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsoncppTree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
