// JSON reader throughput on a generated 1 MB document, tokens consumed by a
// no-op sink, with jsoncpp's full parse (building its tree) as the peer.
//
// End to end from Lua on the same document, each in a fresh float Lua state
// made by lua::initialize: json.parse driving a table builder written in Lua,
// against the pure-Lua dkjson.decode (Debian's lua-dkjson, loaded from its
// installed file). Before timing, both decode a small document and must give
// the same tables; when they differ (or the Lua side cannot be set up) the
// benchmarks fail and the program exits with status 1. Without lua-dkjson installed its benchmark
// is skipped with a message and the rest runs.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/LuaState.h"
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

// ---------------------------------------------------------------- from Lua

const char* const kDkjsonPath = "/usr/share/lua/5.1/dkjson.lua";

// The Lua side, run once per state after lua::initialize: the shared null
// marker, the two decoders (text -> root table, or nil and a reason) and the
// structural comparison.
const char* const kLuaDecoders = R"lua(
local parse = json.parse
local ARRAY_BEGIN, ARRAY_END = json.ARRAY_BEGIN, json.ARRAY_END
local OBJECT_BEGIN, OBJECT_END = json.OBJECT_BEGIN, json.OBJECT_END
local INTEGER, FLOAT, STRING, KEY = json.INTEGER, json.FLOAT, json.STRING, json.KEY
local TRUE, FALSE, NULL_TOKEN = json.TRUE, json.FALSE, json.NULL

-- Stands where the text has null, for both decoders, so arrays keep their
-- length and objects their keys.
NULL = setmetatable({}, {__tostring = function() return "null" end})

-- Nested tables from json.parse's tokens: open containers sit on a stack
-- with their element counts; a key names the slot of the next value.
function decodeWithReader(text)
  local open, counts = {}, {}
  local depth, root, key = 0, nil, nil
  local function put(value)
    local t = open[depth]
    if t == nil then
      root = value
    elseif key ~= nil then
      t[key] = value
      key = nil
    else
      local n = counts[depth] + 1
      counts[depth] = n
      t[n] = value
    end
  end
  local ok = parse(text, function(token)
    local kind = token.type
    if kind == KEY then key = token.str
    elseif kind == STRING then put(token.str)
    elseif kind == INTEGER then put(token.int)
    elseif kind == FLOAT then put(token.flt)
    elseif kind == OBJECT_BEGIN or kind == ARRAY_BEGIN then
      local t = {}
      put(t)
      depth = depth + 1
      open[depth], counts[depth] = t, 0
    elseif kind == OBJECT_END or kind == ARRAY_END then
      open[depth] = nil
      depth = depth - 1
    elseif kind == TRUE then put(true)
    elseif kind == FALSE then put(false)
    elseif kind == NULL_TOKEN then put(NULL)
    end
  end)
  if not ok or depth ~= 0 or type(root) ~= "table" then
    return nil, "json.parse rejected the text"
  end
  return root
end

-- json.parse with a token function that does nothing: the cost of reading
-- and of one call into the script per token, no tables built.
function parseOnly(text)
  if not parse(text, function(token) end) then return nil, "json.parse rejected the text" end
  return {}
end

-- dkjson keeps its place in the text as a Lua number: on this float Lua,
-- past 2^24 bytes (16 MiB) the position stops advancing and the decode never
-- ends, so its input must stay well below that.
function decodeWithDkjson(text)
  local value, _, message = dkjson.decode(text, 1, NULL)
  if value == nil then return nil, message end
  return value
end

-- Nil when a and b have the same shape and contents (metatables aside),
-- else the path of the first difference.
local function difference(a, b, path)
  if type(a) ~= type(b) then return path .. ": " .. type(a) .. " vs " .. type(b) end
  if type(a) ~= "table" or a == b then
    if a ~= b then return path .. ": " .. tostring(a) .. " vs " .. tostring(b) end
    return nil
  end
  for k, v in pairs(a) do
    local found = difference(v, b[k], path .. "/" .. tostring(k))
    if found then return found end
  end
  for k in pairs(b) do
    if a[k] == nil then return path .. "/" .. tostring(k) .. ": missing vs present" end
  end
  return nil
end

-- Nil when both decoders give the same tables for `text`, else why not.
function compareDecoders(text)
  if dkjson.using_lpeg then return "dkjson is using LPeg, not its pure-Lua reader" end
  local ours, why = decodeWithReader(text)
  if ours == nil then return tostring(why) end
  local theirs, message = decodeWithDkjson(text)
  if theirs == nil then return "dkjson.decode: " .. tostring(message) end
  return difference(ours, theirs, "document")
end
)lua";

// What the two decoders must agree on: every token kind, escapes (including a
// surrogate pair), raw UTF-8, empty and nested containers, null in arrays and
// objects, an empty key. Integers stay within 32 bits: beyond that
// json.Value.int keeps only the low 32 bits while dkjson rounds the whole
// value to a float.
const char* const kSmallDocument =
    R"({"name": "crate \"A\"\t\\ \/ caf\u00e9 \ud83d\ude00", "raw": "caf)"
    "\xc3\xa9"
    R"(",
 "id": 42, "neg": -7, "zero": 0, "big": 16777216, "wide": 2147483647, "low": -2147483648,
 "ratio": 2.5e1, "small": -0.125, "tiny": 1e-3, "pi": 3.14159, "exp": 12.5E+2,
 "on": true, "off": false, "none": null, "empty": {}, "list": [],
 "items": [{"x": 1, "y": [1, [2, [3, null]]]}, "s", 0.5, false, null, {"k": {"deep": ["v"]}}],
 "": "empty key"})";

// Set when the Lua decoders could not be set up or gave different tables;
// main then fails.
std::string g_failure;

// The whole content of `path`, or nothing when it cannot be opened.
std::optional<std::string> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pops the error value on top of L's stack and returns it as text.
std::string popError(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    std::string error = text ? text : "(error object is not a string)";
    lua_pop(L, 1);
    return error;
}

// Protected call of the function below its `args` arguments on L's stack.
// Returns the error text (empty on success, `results` values then pushed).
std::string protectedCall(lua_State* L, int args, int results) {
    return lua_pcall(L, args, results, 0) == 0 ? std::string() : popError(L);
}

// Compiles and runs `chunk`, leaving `results` values; returns the error text.
std::string runChunk(lua_State* L, const std::string& chunk, const char* name, int results) {
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name) != 0) return popError(L);
    return protectedCall(L, 0, results);
}

// Makes a fresh state with lua::initialize holding the decoders, the
// benchmark document as `document` and, when lua-dkjson is installed, its
// module as `dkjson`, checked against json.parse on the small document.
// Returns why a benchmark needing dkjson (or not) cannot run; empty when it
// can. Every reason but a missing lua-dkjson is also kept in g_failure. The
// caller shuts the state down either way.
std::string startLua(bool needDkjson) {
    const auto fail = [](const std::string& why) { return g_failure = why; };
    if (!lua::initialize(false, nullptr, "scripts")) return fail("lua::initialize failed");
    lua_State* L = lua::state;
    std::string error = runChunk(L, kLuaDecoders, "=json_bench decoders", 0);
    if (!error.empty()) return fail("decoders: " + error);
    lua_pushlstring(L, document().data(), document().size());
    lua_setglobal(L, "document");

    const std::optional<std::string> dkjson = readFile(kDkjsonPath);
    if (!dkjson) {
        if (!needDkjson) return {};
        return std::string("lua-dkjson is not installed (no ") + kDkjsonPath +
               "): apt-get install lua-dkjson";
    }
    const std::string chunkName = std::string("@") + kDkjsonPath;
    error = runChunk(L, *dkjson, chunkName.c_str(), 1);
    if (!error.empty()) return fail("loading dkjson: " + error);
    lua_setglobal(L, "dkjson");

    lua_getglobal(L, "compareDecoders");
    lua_pushstring(L, kSmallDocument);
    error = protectedCall(L, 1, 1);
    if (error.empty()) {
        if (lua_isstring(L, -1)) error = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    if (error.empty()) return {};
    return fail("json.parse tables and dkjson.decode tables differ: " + error);
}

// Times the global Lua function `decoder` on the document, one decode per
// iteration (it must return a table), the tables left to the collector.
void decodeInLua(benchmark::State& state, const char* decoder, bool needDkjson) {
    const std::string problem = startLua(needDkjson);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        lua::shutdown();
        return;
    }
    lua_State* L = lua::state;
    const int top = lua_gettop(L);
    for (auto _ : state) {
        lua_getglobal(L, decoder);
        lua_getglobal(L, "document");
        std::string error = protectedCall(L, 1, 2);
        if (error.empty() && !lua_istable(L, top + 1)) {
            const char* why = lua_tostring(L, top + 2);
            error = why ? why : "no table";
        }
        lua_settop(L, top);
        if (!error.empty()) {
            state.SkipWithError((std::string(decoder) + ": " + error).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
    lua::shutdown();
}

void BM_LuaTablesFromJsonParse(benchmark::State& state) {
    decodeInLua(state, "decodeWithReader", false);
}
BENCHMARK(BM_LuaTablesFromJsonParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor of the first: the same calls into the script, no table built.
void BM_LuaJsonParseEmptyFunction(benchmark::State& state) {
    decodeInLua(state, "parseOnly", false);
}
BENCHMARK(BM_LuaJsonParseEmptyFunction)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LuaTablesFromDkjson(benchmark::State& state) {
    decodeInLua(state, "decodeWithDkjson", true);
}
BENCHMARK(BM_LuaTablesFromDkjson)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_failure.empty()) return 0;
    std::fprintf(stderr, "json_bench: %s\n", g_failure.c_str());
    return 1;
}
