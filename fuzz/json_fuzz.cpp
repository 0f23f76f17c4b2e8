// Feeds arbitrary bytes to the JSON reader and checks it against jsoncpp in
// strict mode where the two dialects agree.
//
// Every input is read three ways: with comments and manual floats (crash and
// invariant checks only), through json::parse, and with the default
// configuration, which is compared with jsoncpp. Inputs outside the common
// dialect are not compared:
//  - comments (off in the compared run; jsoncpp's are off too);
//  - nesting deeper than 120 (our limit is 126 open containers, jsoncpp's 1000);
//  - raw control bytes anywhere (we refuse them, jsoncpp accepts some in strings);
//  - \u escapes of surrogates (we refuse unpaired ones; jsoncpp encodes a lone
//    low surrogate and pairs a high one with whatever escape follows);
//  - numbers outside strict JSON syntax ("1.", "01", and "+1", which jsoncpp
//    accepts), numbers with a zero
//    integer part and an exponent but no fraction ("0e5": refused by us,
//    valid JSON), and numbers jsoncpp's stream conversion cannot hold (more
//    than 100 characters or exponents of three digits or more);
//  - empty keys: jsoncpp accepts a trailing comma after a member whose key is
//    empty ({"":1,}), even with trailing commas off;
//  - duplicate keys: jsoncpp's strict mode refuses them, so that check is off.
// Invariants of every run: an accepted text has balanced begin / end tokens
// and never more than 126 containers open (127 reported at most: the one that
// overflows is reported, then refused), and no text is longer than the input.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "script/json/JsonReader.h"

namespace {

struct Checker {
    std::size_t inputSize = 0;
    long open = 0;
    long maxOpen = 0;
    bool manualFloats = false;

    static int onToken(void* context, int kind, const void* payload) {
        auto* self = static_cast<Checker*>(context);
        switch (static_cast<json::TokenKind>(kind)) {
        case json::TokenKind::ArrayBegin:
        case json::TokenKind::ObjectBegin:
            if (++self->open > self->maxOpen) self->maxOpen = self->open;
            break;
        case json::TokenKind::ArrayEnd:
        case json::TokenKind::ObjectEnd:
            --self->open;
            break;
        case json::TokenKind::String:
        case json::TokenKind::Key: {
            const auto* text = static_cast<const json::Text*>(payload);
            if (text == nullptr || text->size > self->inputSize) std::abort();
            break;
        }
        case json::TokenKind::Float:
            if (payload == nullptr) std::abort();
            if (self->manualFloats &&
                static_cast<const json::Text*>(payload)->size > self->inputSize)
                std::abort();
            break;
        case json::TokenKind::Integer:
            if (payload == nullptr) std::abort();
            break;
        case json::TokenKind::Null:
        case json::TokenKind::True:
        case json::TokenKind::False:
            if (payload != nullptr) std::abort();
            break;
        default:
            std::abort();
        }
        return 1;
    }
};

bool readWith(const uint8_t* data, size_t size, bool comments, bool manualFloats) {
    Checker checker;
    checker.inputSize = size;
    checker.manualFloats = manualFloats;
    json::ParserConfig config;
    json::ParserConfig::init(config);
    config.callback = &Checker::onToken;
    config.context = &checker;
    config.allowComments = comments;
    config.handleFloatsManually = manualFloats;
    json::Parser* parser = json::Parser::create(&config);
    if (parser == nullptr) std::abort();
    bool ok = true;
    for (size_t i = 0; i < size && ok; ++i)
        ok = json::Parser::feed(parser, data[i]);
    ok = json::Parser::finish(parser) && ok;
    json::Parser::destroy(parser);
    // The container that overflows the stack is reported before it is refused.
    if (checker.maxOpen > 127 || (ok && checker.maxOpen > 126)) std::abort();
    if (ok && checker.open != 0) std::abort();
    return ok;
}

bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// True when a number token is strict JSON that both readers convert alike.
bool comparableNumber(const uint8_t* p, size_t n) {
    if (n > 100) return false;
    size_t i = 0;
    if (i < n && p[i] == '-') ++i;
    if (i >= n || !isDigit(p[i])) return false;
    const bool zero = p[i] == '0';
    if (zero) {
        ++i;
    } else {
        while (i < n && isDigit(p[i]))
            ++i;
    }
    bool fraction = false;
    if (i < n && p[i] == '.') {
        ++i;
        if (i >= n || !isDigit(p[i])) return false;
        while (i < n && isDigit(p[i]))
            ++i;
        fraction = true;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        if (zero && !fraction) return false;
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        const size_t start = i;
        while (i < n && isDigit(p[i]))
            ++i;
        if (i == start || i - start >= 3) return false;
    }
    return i == n;
}

bool isSurrogateEscape(const uint8_t* p, size_t n, size_t i) {
    // p[i] is the 'u' of an escape: D followed by 8..F starts a surrogate.
    if (i + 2 >= n) return false;
    const uint8_t c = p[i + 2];
    return (p[i + 1] == 'd' || p[i + 1] == 'D') &&
           (c == '8' || c == '9' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

bool emptyKeyAt(const uint8_t* p, size_t n, size_t i) {
    // p[i] closes an empty string: is it followed by a colon?
    for (++i; i < n; ++i) {
        if (p[i] == ':') return true;
        if (p[i] != ' ' && p[i] != '\t' && p[i] != '\n' && p[i] != '\r') return false;
    }
    return false;
}

bool comparable(const uint8_t* p, size_t n) {
    bool inString = false;
    size_t stringStart = 0;
    long depth = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (c < 0x20 && c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        if (inString) {
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i + 1 < n && p[i + 1] == 'u' && isSurrogateEscape(p, n, i + 1)) return false;
                ++i;
            } else if (c == '"') {
                inString = false;
                if (i == stringStart + 1 && emptyKeyAt(p, n, i)) return false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            stringStart = i;
        } else if (c == '/') {
            return false;
        } else if (c == '[' || c == '{') {
            if (++depth > 120) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || c == '+' || isDigit(c)) {
            size_t end = i;
            while (end < n && (isDigit(p[end]) || p[end] == '.' || p[end] == 'e' || p[end] == 'E' ||
                               p[end] == '+' || p[end] == '-'))
                ++end;
            if (!comparableNumber(p + i, end - i)) return false;
            i = end - 1;
        }
    }
    return true;
}

bool jsoncppAccepts(const uint8_t* data, size_t size) {
    static std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder.settings_["allowComments"] = false;
        builder.settings_["allowTrailingCommas"] = false;
        builder.settings_["strictRoot"] = true;
        builder.settings_["allowDroppedNullPlaceholders"] = false;
        builder.settings_["allowNumericKeys"] = false;
        builder.settings_["allowSingleQuotes"] = false;
        builder.settings_["stackLimit"] = 1000;
        builder.settings_["failIfExtra"] = true;
        builder.settings_["rejectDupKeys"] = false;
        builder.settings_["allowSpecialFloats"] = false;
        builder.settings_["skipBom"] = false;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value root;
    std::string errors;
    const char* begin = reinterpret_cast<const char*>(data);
    return reader->parse(begin, begin + size, &root, &errors);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readWith(data, size, true, true);
    json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr);
    const bool ours = readWith(data, size, false, false);
    if (comparable(data, size)) {
        const bool theirs = jsoncppAccepts(data, size);
        if (ours != theirs) {
            std::fprintf(stderr, "reader %s, jsoncpp %s\n", ours ? "accepts" : "refuses",
                         theirs ? "accepts" : "refuses");
            std::abort();
        }
    }
    return 0;
}
