/*
 * Checks the JSON reader in two ways. One is json::parse with an evt::Callback whose json::Value
 * tokens are rendered to short words and joined, so that a whole input can be compared against an
 * expected stream in a table. The other drives json::Parser directly through a ParserConfig
 * callback that records raw token kinds, for depth limits, early stop, option flags and misuse.
 * parseText also captures the debug log lines written during a parse. DirectRun keeps the recorded
 * kinds across its callback calls, so each check uses a fresh DirectRun.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "script/evt/Callback.h"
#include "script/json/JsonReader.h"

namespace {

using json::TokenKind;

// Renders a token as a short word: "{" "}" "[" "]" "I:<int>" "F:<%.17g>"
// "null" "true" "false" "S:<text>" "K:<text>"; bytes outside 32..126 in
// text as \xHH.
std::string render(const json::Value& v) {
    // Any byte outside printable ASCII becomes four characters, so a tab becomes \x09 and the byte
    // 0xC3 becomes \xC3. Invalid UTF-8 and embedded zero bytes therefore stay visible in the
    // expected strings.
    auto text = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            if (c >= 32 && c < 127) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out;
    };
    // 64 bytes is enough for "I:" with 20 digits and sign, or "F:" with a 17-significant-digit %g
    // value and its exponent.
    char number[64];
    // An unknown kind renders as "?" plus its number, so a stray kind shows up in the token
    // mismatch instead of being dropped.
    switch (static_cast<TokenKind>(v.type)) {
    case TokenKind::ArrayBegin:
        return "[";
    case TokenKind::ArrayEnd:
        return "]";
    case TokenKind::ObjectBegin:
        return "{";
    case TokenKind::ObjectEnd:
        return "}";
    case TokenKind::Integer:
        // The cast to long long makes %lld match on platforms where int64_t is long.
        std::snprintf(number, sizeof number, "I:%lld", static_cast<long long>(v.integer()));
        return number;
    case TokenKind::Float:
        // %.17g prints enough digits to round-trip a double, so 4.9e-324 shows as
        // 4.9406564584124654e-324 and overflow prints as inf or -inf.
        std::snprintf(number, sizeof number, "F:%.17g", v.flt());
        return number;
    case TokenKind::Null:
        return "null";
    case TokenKind::True:
        return "true";
    case TokenKind::False:
        return "false";
    case TokenKind::String:
        return "S:" + text(v.str());
    case TokenKind::Key:
        return "K:" + text(v.str());
    default:
        return "?" + std::to_string(v.type);
    }
}

// Runs json::parse and collects the rendered tokens joined by spaces.
struct ParseResult {
    bool accepted;
    std::string tokens;
    std::vector<std::string> log;
};

// user is the std::string that collects the tokens. A space goes before every token except the
// first, so "[1]" yields "[ I:1 ]".
void collect(void* user, void* payload) {
    auto* out = static_cast<std::string*>(user);
    if (!out->empty()) *out += ' ';
    *out += render(*static_cast<const json::Value*>(payload));
}

ParseResult parseText(const std::string& text) {
    ParseResult r{false, "", {}};
    // Every log line written during this parse lands in r.log. The sink is removed when parseText
    // returns, so later parses do not write into this result.
    dbg::ScopedSink sink([&](const std::string& m) { r.log.push_back(m); });
    // The callback is bound to r.tokens, so collect appends there for each reported token.
    evt::Callback cb = evt::makeCallback(&collect, &r.tokens);
    r.accepted = json::parse(text, &cb);
    return r;
}

// tokens is the stream expected even when the parse fails: what was reported before the refused
// byte. For example, "[1,]" yields "[ I:1".
struct Case {
    const char* name;
    std::string text;
    bool accepted;
    const char* tokens;
};

void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Names the case in any failure message, because one test runs the whole table.
        SCOPED_TRACE(c.name);
        const ParseResult r = parseText(c.text);
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.tokens, c.tokens);
    }
}

// A mismatched closer is still reported as a token before the parse fails: "{\"a\":1]" yields "{
// K:a I:1 ]". A second top-level value is refused at its first byte.
TEST(JsonReader, StructureTokenStreams) {
    runTable({
        {"mixed", R"({"a":[1,2.5e1,true,null],"b":"x"})", true,
         "{ K:a [ I:1 F:25 true null ] K:b S:x }"},
        {"key then empty array has no empty string", R"({"a":[]})", true, "{ K:a [ ] }"},
        {"key then empty object has no empty string", R"({"a":{}})", true, "{ K:a { } }"},
        {"whitespace everywhere", " \t{\r\n \"a\" :\t[ false , \"y z\" ] } \n", true,
         "{ K:a [ false S:y z ] }"},
        {"empty object", "{}", true, "{ }"},
        {"empty array", "[]", true, "[ ]"},
        {"nested objects", R"({"a":{"b":{"c":null}},"d":[{}]})", true,
         "{ K:a { K:b { K:c null } } K:d [ { } ] }"},
        {"empty input", "", false, ""},
        {"only whitespace", "  \n", false, ""},
        {"bare number", "1", false, ""},
        {"bare string", "\"x\"", false, ""},
        {"bare literal", "true", false, ""},
        {"unclosed array", "[1", false, "["},
        {"unclosed object", "{\"a\":1", false, "{ K:a"},
        {"trailing comma in array", "[1,]", false, "[ I:1"},
        {"trailing comma in object", "{\"a\":1,}", false, "{ K:a I:1"},
        {"missing colon", "{\"a\" 1}", false, "{ K:a"},
        {"key without value", "{\"a\"}", false, "{ K:a"},
        {"number as key", "{1:2}", false, "{"},
        {"missing comma", "[1 2]", false, "["},
        {"mismatched closer reports it then fails", "{\"a\":1]", false, "{ K:a I:1 ]"},
        {"array closed by brace", "[1}", false, "[ I:1 }"},
        {"second top-level value", "[][]", false, "[ ]"},
        {"extra closer", "[]]", false, "[ ] ]"},
        {"comma after top level", "[],", false, "[ ]"},
        {"literal with junk", "[truex]", false, "["},
        {"wrong case literal", "[True]", false, "["},
        {"short literal", "[nul]", false, "["},
        {"literal ends by space", "[ true , false ]", true, "[ true false ]"},
        {"zero byte outside strings", std::string("[\0]", 3), false, "["},
        {"control byte", "[\x01]", false, "["},
    });
}

// Integers beyond int64 clamp to its bounds instead of failing. A number with a point or an
// exponent is a Float, as in "1e5" giving F:100000. A leading zero with an exponent is refused.
TEST(JsonReader, NumberTokenStreams) {
    runTable({
        {"zero", "[0]", true, "[ I:0 ]"},
        {"minus zero", "[-0]", true, "[ I:0 ]"},
        {"negative", "[-12]", true, "[ I:-12 ]"},
        {"fraction", "[0.5]", true, "[ F:0.5 ]"},
        {"fraction exponent", "[0.5e5]", true, "[ F:50000 ]"},
        {"integer exponent", "[1e5]", true, "[ F:100000 ]"},
        {"signed exponents", "[1E+2,1e-2,-1.5E2]", true, "[ F:100 F:0.01 F:-150 ]"},
        {"point without digits", "[1.]", true, "[ F:1 ]"},
        {"point then exponent", "[1.e5]", true, "[ F:100000 ]"},
        {"zero with exponent refused", "[0e5]", false, "["},
        {"minus zero with exponent refused", "[-0E1]", false, "["},
        {"leading zero", "[01]", false, "["},
        {"lone minus", "[-]", false, "["},
        {"minus then letter", "[-a]", false, "["},
        {"leading point", "[.5]", false, "["},
        {"leading plus", "[+1]", false, "["},
        {"empty exponent", "[1e]", false, "["},
        {"sign without exponent digits", "[1e+]", false, "["},
        {"two points", "[1.2.3]", false, "["},
        {"int64 max", "[9223372036854775807]", true, "[ I:9223372036854775807 ]"},
        {"int64 min", "[-9223372036854775808]", true, "[ I:-9223372036854775808 ]"},
        {"above int64 saturates", "[9223372036854775808]", true, "[ I:9223372036854775807 ]"},
        {"below int64 saturates", "[-9223372036854775809]", true, "[ I:-9223372036854775808 ]"},
        {"25 digits saturates", "[1234567890123456789012345]", true, "[ I:9223372036854775807 ]"},
        {"largest double range", "[1.7976931348623157e308]", true, "[ F:1.7976931348623157e+308 ]"},
        {"overflow to infinity", "[1e309,-1e309]", true, "[ F:inf F:-inf ]"},
        {"smallest subnormal", "[4.9e-324]", true, "[ F:4.9406564584124654e-324 ]"},
        {"underflow to zero", "[1e-400]", true, "[ F:0 ]"},
        {"number ends at brace", "{\"a\":7}", true, "{ K:a I:7 }"},
    });
}

TEST(JsonReader, StringTokenStreams) {
    runTable({
        {"simple escapes", R"(["\"\\\/\b\f\n\r\t"])", true, "[ S:\"\\/\\x08\\x0C\\x0A\\x0D\\x09 ]"},
        {"two-byte escape", R"(["\u00e9"])", true, "[ S:\\xC3\\xA9 ]"},
        {"one-byte escape", R"(["\u0041"])", true, "[ S:A ]"},
        {"three-byte escape upper case", R"(["\u20AC"])", true, "[ S:\\xE2\\x82\\xAC ]"},
        {"last two-byte", R"(["\u07FF"])", true, "[ S:\\xDF\\xBF ]"},
        {"surrogate pair", R"(["\ud83d\ude00"])", true, "[ S:\\xF0\\x9F\\x98\\x80 ]"},
        {"highest pair", R"(["\uDBFF\uDFFF"])", true, "[ S:\\xF4\\x8F\\xBF\\xBF ]"},
        {"escaped zero keeps length", R"(["a\u0000b"])", true, "[ S:a\\x00b ]"},
        {"utf-8 passes through", "[\"\xC3\xA9\xF0\x9F\x98\x80\"]", true,
         "[ S:\\xC3\\xA9\\xF0\\x9F\\x98\\x80 ]"},
        {"invalid utf-8 passes through", "[\"\xFF\"]", true, "[ S:\\xFF ]"},
        {"space and punctuation kept", R"(["a b{}[]:,/*"])", true, "[ S:a b{}[]:,/* ]"},
        {"escaped key", R"({"k\u00e9\n":1})", true, "{ K:k\\xC3\\xA9\\x0A I:1 }"},
        {"raw tab refused", "[\"a\tb\"]", false, "["},
        {"raw line feed refused", "[\"a\nb\"]", false, "["},
        {"raw carriage return refused", "[\"a\rb\"]", false, "["},
        {"raw control byte refused", "[\"a\x1f\"]", false, "["},
        {"unknown escape", R"(["\x"])", false, "["},
        {"bad hex digit", R"(["\u12G4"])", false, "["},
        {"short hex", R"(["\u12"])", false, "["},
        {"lone high surrogate", R"(["\ud83d"])", false, "["},
        {"high surrogate then text", R"(["\ud83dx"])", false, "["},
        {"high surrogate then other escape", R"(["\ud83d\n"])", false, "["},
        {"high surrogate then non-low", R"(["\ud83d\u0041"])", false, "["},
        {"two high surrogates", R"(["\ud83d\ud83d"])", false, "["},
        {"lone low surrogate", R"(["\ude00"])", false, "["},
        {"unterminated", R"(["abc)", false, "["},
    });
}

TEST(JsonReader, CommentTokenStreams) {
    runTable({
        {"everywhere whitespace may be", "/* a */[/*b*/1/*c*/,/*d*/2.5/*e*/]/*f*/", true,
         "[ I:1 F:2.5 ]"},
        {"inside objects", "{/*a*/\"k\"/*b*/:/*c*/\"v\"/*d*/,\"n\":null/*e*/}", true,
         "{ K:k S:v K:n null }"},
        {"comment right after key has no empty string", R"({"a"/**/:1})", true, "{ K:a I:1 }"},
        {"stars inside", "[/** * **/1]", true, "[ I:1 ]"},
        {"after tru counts as true", "[tru/**/]", true, "[ true ]"},
        {"after fals counts as false", "[fals/**/]", true, "[ false ]"},
        {"after nul counts as null", "[nul/**/]", true, "[ null ]"},
        {"after complete literal", "[true/**/]", true, "[ true ]"},
        {"after exponent digits refused", "[1e5/**/]", false, "["},
        {"after bare point refused", "[1./**/]", false, "["},
        {"after minus refused", "[-/**/1]", false, "["},
        {"line comment refused", "// x\n[]", false, ""},
        {"slash without star", "[/ */1]", false, "["},
        {"unterminated at the end", "[]/*", false, "[ ]"},
        {"unterminated star", "[]/* *", false, "[ ]"},
        {"control byte in comment", "[/*\x01*/]", false, "["},
        {"newline in comment", "[/*\n*/]", true, "[ ]"},
    });
}

// Drives a Parser directly and records raw kinds.
struct DirectRun {
    std::vector<int> kinds;
    int stopAfter = -1; // return 0 from the callback once this many tokens arrived
    std::string lastText;

    // Records every kind. For a Float with a payload, the payload is read as a json::Text, which
    // the manual-float test compares. Returning 0 stops the parser. With the default stopAfter of
    // -1 this never happens, because the size is at least 1.
    static int onToken(void* context, int kind, const void* payload) {
        auto* self = static_cast<DirectRun*>(context);
        self->kinds.push_back(kind);
        if (kind == static_cast<int>(TokenKind::Float) && payload != nullptr) {
            const auto* text = static_cast<const json::Text*>(payload);
            self->lastText.assign(text->data, text->size);
        }
        return static_cast<int>(self->kinds.size()) == self->stopAfter ? 0 : 1;
    }

    json::ParserConfig config() {
        json::ParserConfig c;
        // init fills in the defaults before the callback and context are set. context is this, so
        // the DirectRun must outlive any parser made from this config.
        json::ParserConfig::init(c);
        c.callback = &onToken;
        c.context = this;
        return c;
    }

    // Feeds all of `text`; returns the number of bytes accepted and whether finish succeeded.
    std::pair<std::size_t, bool> run(const json::ParserConfig& c, const std::string& text) {
        // Feeds one byte at a time and stops at the first refused byte. finish runs even after a
        // refusal, and destroy always runs.
        json::Parser* p = json::Parser::create(&c);
        EXPECT_NE(p, nullptr);
        std::size_t fed = 0;
        while (fed < text.size() && json::Parser::feed(p, static_cast<unsigned char>(text[fed])))
            ++fed;
        const bool finished = json::Parser::finish(p);
        json::Parser::destroy(p);
        return {fed, finished};
    }
};

int countKind(const std::vector<int>& kinds, TokenKind kind) {
    int n = 0;
    for (int k : kinds)
        n += k == static_cast<int>(kind) ? 1 : 0;
    return n;
}

TEST(JsonReaderDepth, DefaultAllows126OpenContainersAndReportsThe127th) {
    {
        DirectRun d;
        // 126 opening and 126 closing brackets, 252 bytes in all, are each accepted.
        const auto r = d.run(d.config(), std::string(126, '[') + std::string(126, ']'));
        EXPECT_TRUE(r.second);
        EXPECT_EQ(r.first, 252u);
    }
    {
        DirectRun d;
        const auto r = d.run(d.config(), std::string(127, '[') + std::string(127, ']'));
        EXPECT_FALSE(r.second);
        EXPECT_EQ(r.first, 126u); // the 127th bracket is refused...
        // The 127th opener reaches the callback and only then is refused, so 126 bytes count as
        // fed.
        EXPECT_EQ(countKind(d.kinds, TokenKind::ArrayBegin), 127); // ...after it was reported
    }
    {
        DirectRun d; // objects count the same
        std::string text;
        for (int i = 0; i < 127; ++i)
            text += "{\"k\":";
        EXPECT_FALSE(d.run(d.config(), text).second);
        EXPECT_EQ(countKind(d.kinds, TokenKind::ObjectBegin), 127);
        // One Key fewer than ObjectBegin, because the 127th object is refused before its key is
        // read.
        EXPECT_EQ(countKind(d.kinds, TokenKind::Key), 126);
    }
}

TEST(JsonReaderDepth, ConfiguredLimits) {
    struct Row {
        int depth;
        int nesting;
        bool accepted;
    };
    // A depth of d allows d-1 nested containers: depth 2 accepts "[]" but not "[[]]". Depths 0 and
    // 1 accept none, and -1 showed no limit even at 5000.
    const Row rows[] = {
        {0, 1, false},     {1, 1, false},    {2, 1, true},      {2, 2, false},    {128, 127, true},
        {128, 128, false}, {200, 199, true}, {200, 200, false}, {-1, 5000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.depth) + " / " + std::to_string(row.nesting));
        DirectRun d;
        json::ParserConfig c = d.config();
        c.depth = row.depth;
        // A nesting of 2 builds "[[]]".
        const std::string text = std::string(static_cast<std::size_t>(row.nesting), '[') +
                                 std::string(static_cast<std::size_t>(row.nesting), ']');
        EXPECT_EQ(d.run(c, text).second, row.accepted);
    }
}

TEST(JsonReader, LongStringsAreDeliveredWhole) {
    // Each input holds the body twice and the body starts with a and ends with z, so a string that
    // is cut short or split across tokens changes the stream.
    for (std::size_t size : {3498u, 3499u, 3500u, 3501u, 7000u, 100000u}) {
        std::string body(size, 'x');
        body[0] = 'a';
        body[size - 1] = 'z';
        const ParseResult r = parseText("[\"" + body + "\",\"" + body + "\"]");
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(r.tokens, "[ S:" + body + " S:" + body + " ]") << size;
    }
}

TEST(JsonReaderValue, AccessorsGiveNeutralValuesForOtherKinds) {
    // big has low 32 bits equal to 1. half has only bit 31 set, which read as int32 is INT32_MIN.
    // -1 keeps all bits set and stays -1.
    const std::int64_t big = (std::int64_t{1} << 32) + 1;
    const std::int64_t half = std::int64_t{1} << 31;
    const std::int64_t minusOne = -1;
    const double f = 2.5;
    const json::Text t{"hi", 2};
    const int kInt = static_cast<int>(TokenKind::Integer);
    const int kFloat = static_cast<int>(TokenKind::Float);
    const int kString = static_cast<int>(TokenKind::String);
    EXPECT_EQ((json::Value{&big, kInt}.lowInt32()), 1);
    EXPECT_EQ((json::Value{&half, kInt}.lowInt32()), INT32_MIN);
    EXPECT_EQ((json::Value{&minusOne, kInt}.lowInt32()), -1);
    EXPECT_EQ((json::Value{&big, kInt}.integer()), big);
    EXPECT_EQ((json::Value{&f, kFloat}.flt()), 2.5);
    EXPECT_EQ((json::Value{&t, kString}.str()), "hi");
    EXPECT_EQ((json::Value{&t, static_cast<int>(TokenKind::Key)}.str()), "hi");
    // Wrong kind or no payload: neutral, never a reinterpretation.
    EXPECT_EQ((json::Value{&t, kString}.lowInt32()), 0);
    EXPECT_EQ((json::Value{&big, kInt}.flt()), 0.0);
    EXPECT_EQ((json::Value{&f, kFloat}.str()), "");
    EXPECT_EQ((json::Value{nullptr, kString}.str()), "");
    EXPECT_EQ((json::Value{nullptr, kInt}.integer()), 0);
    EXPECT_EQ((json::Value{nullptr, static_cast<int>(TokenKind::Null)}.flt()), 0.0);
}

TEST(JsonReaderParse, ResultAndLogLines) {
    // A clean parse logs nothing.
    const ParseResult good = parseText("[1]");
    EXPECT_TRUE(good.accepted);
    EXPECT_TRUE(good.log.empty());

    // The bad byte case logs the message twice, while the merely incomplete input below logs it
    // once.
    const ParseResult badByte = parseText("[1,]x");
    EXPECT_FALSE(badByte.accepted);
    EXPECT_EQ(badByte.log, (std::vector<std::string>{"Failed to parse JSON data!",
                                                     "Failed to parse JSON data!"}));

    const ParseResult incomplete = parseText("[1");
    EXPECT_FALSE(incomplete.accepted);
    EXPECT_EQ(incomplete.log, std::vector<std::string>{"Failed to parse JSON data!"});
}

TEST(JsonReaderParse, NullOrEmptyCallbackStillChecksTheText) {
    // A null callback still checks the text: valid text is accepted and invalid text is refused.
    EXPECT_TRUE(json::parse("{\"a\":[1]}", nullptr));
    // The quiet sink swallows the failure's log line.
    dbg::ScopedSink quiet([](const std::string&) {});
    EXPECT_FALSE(json::parse("{\"a\":[1}", nullptr));
    evt::Callback empty;
    EXPECT_TRUE(json::parse("[]", &empty));
}

TEST(JsonReaderParse, EmbeddedZeroByteIsNotATerminator) {
    // The length of 12 keeps the zero byte and "junk", so the parser sees all of them. The tokens
    // up to the closing brace arrive, and then the trailing bytes fail the parse.
    const ParseResult r = parseText(std::string("{\"a\":1}\0junk", 12));
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.tokens, "{ K:a I:1 }");
}

TEST(JsonReaderParser, CallbackReturningZeroStopsAtThatToken) {
    DirectRun d;
    d.stopAfter = 2;
    // The second token is the inner '[', and its callback returns 0, so only the first byte counts
    // as accepted and finish fails.
    const auto r = d.run(d.config(), "[[1],2]");
    EXPECT_FALSE(r.second);
    EXPECT_EQ(r.first, 1u);
    EXPECT_EQ(d.kinds.size(), 2u);
}

TEST(JsonReaderParser, RefusesInputAfterFailureOrFinishAndBadBytes) {
    DirectRun d;
    json::ParserConfig c = d.config();
    json::Parser* p = json::Parser::create(&c);
    // 256 is outside the byte range and is refused. After that the parser stays failed for every
    // later call.
    EXPECT_FALSE(json::Parser::feed(p, 256));
    EXPECT_FALSE(json::Parser::feed(p, '[')); // failed: stays failed
    EXPECT_FALSE(json::Parser::finish(p));
    json::Parser::destroy(p);

    // A null config still gives a working parser, as the '[' case below shows.
    p = json::Parser::create(nullptr);
    EXPECT_FALSE(json::Parser::feed(p, -1));
    json::Parser::destroy(p);

    p = json::Parser::create(nullptr);
    EXPECT_TRUE(json::Parser::feed(p, '['));
    EXPECT_TRUE(json::Parser::feed(p, ']'));
    EXPECT_TRUE(json::Parser::finish(p));
    // A second finish fails, and so does any feed after finish.
    EXPECT_FALSE(json::Parser::finish(p));
    EXPECT_FALSE(json::Parser::feed(p, ' '));
    json::Parser::destroy(p);

    // Calls on a null parser return false, and destroy(nullptr) is allowed.
    EXPECT_FALSE(json::Parser::feed(nullptr, '['));
    EXPECT_FALSE(json::Parser::finish(nullptr));
    json::Parser::destroy(nullptr);
}

TEST(JsonReaderParser, CommentsAreOffByDefault) {
    DirectRun d;
    EXPECT_FALSE(d.run(d.config(), "[/**/]").second);
    json::ParserConfig c = d.config();
    // With allowComments set, the same text is accepted.
    c.allowComments = true;
    EXPECT_TRUE(d.run(c, "[/**/]").second);
}

TEST(JsonReaderParser, ManualFloatsArriveAsTheirText) {
    struct Row {
        const char* text;
        const char* floatText;
    };
    for (const Row& row : {Row{"[2.5]", "2.5"}, Row{"[1e5]", "1e5"}, Row{"[-0.25E-3]", "-0.25E-3"},
                           Row{"[1.]", "1."}}) {
        DirectRun d;
        json::ParserConfig c = d.config();
        // In this mode a Float arrives as its exact source text, so "-0.25E-3" and "1." come
        // through unchanged.
        c.handleFloatsManually = true;
        EXPECT_TRUE(d.run(c, row.text).second);
        EXPECT_EQ(d.lastText, row.floatText);
    }
}

TEST(JsonReaderParser, FloatsReadWithTheLocaleDecimalPoint) {
    // The name returned by setlocale can be overwritten by the next setlocale call, so it is
    // copied into a std::string before the locale is switched.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
        found = std::setlocale(LC_NUMERIC, name);
        if (found != nullptr) break;
    }
    // Skips the test when none of the listed comma-decimal locales is installed.
    if (found == nullptr) GTEST_SKIP() << "no locale with a comma decimal point installed";
    double value = 0;
    evt::Callback cb = evt::makeCallback(
        +[](void* user, void* payload) {
            const auto* v = static_cast<const json::Value*>(payload);
            if (v->type == static_cast<int>(TokenKind::Float))
                *static_cast<double*>(user) = v->flt();
        },
        &value);
    const bool accepted = json::parse("[2.5]", &cb);
    // The locale is restored before the checks, so a failed check does not leave later tests under
    // the changed locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(accepted);
    EXPECT_EQ(value, 2.5);
}

} // namespace
