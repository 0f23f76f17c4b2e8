/*
 * Tests the plist XML reader and writer: every kind of value reads back as written, numbers
 * convert between kinds, openings are counted to refuse text before it reaches the library, and
 * reader and writer share caps on keys, containers, depth, bytes and entities. The writer's size
 * functions must add up to the exact length of the text it writes, and the counts taken from a
 * value must match those scanned from its text. roundTrip and nested build the values and texts
 * the tests compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "system/PlistValue.h"
#include "system/PlistXml.h"

using platform::PlistValue;

namespace {

// A failure in either step is recorded by its expectation and a default PlistValue returned, so
// the caller's comparison fails instead of dereferencing an empty optional.
PlistValue roundTrip(const PlistValue& value) {
    auto text = platform::writePlistXml(value);
    EXPECT_TRUE(text.has_value());
    if (!text) return {};
    auto back = platform::parsePlistXml(text->data(), text->size());
    EXPECT_TRUE(back.has_value()) << *text;
    return back ? *back : PlistValue();
}

// For example nested(2, "<array>", "</array>") gives
// "<plist><array><array></array></array></plist>".
std::string nested(int levels, const char* open, const char* close) {
    std::string text = "<plist>";
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text + "</plist>";
}

} // namespace

TEST(PlistXml, EveryKindReadsBackAsWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    PlistValue::Dict inner{{"deep", PlistValue::boolean(false)}};
    // Values at the edges of each kind: the lowest int64, the highest uint64 and 2^63, which no
    // int64 holds, an infinity, text with every XML special character, and empty data.
    PlistValue::Dict dict{
        {"t", PlistValue::boolean(true)},
        {"i64min", PlistValue::integer(std::numeric_limits<int64_t>::min())},
        {"u64max", PlistValue::unsignedInteger(std::numeric_limits<uint64_t>::max())},
        {"u63", PlistValue::unsignedInteger(uint64_t(1) << 63)},
        {"big", PlistValue::real(1e308)},
        {"tenth", PlistValue::real(0.1)},
        {"inf", PlistValue::real(-inf)},
        {"text", PlistValue::string("a <&> \"b\" 'c' \t\n\xC3\xA9")},
        {"bytes", PlistValue::data({0, 1, 0, 255})},
        {"empty", PlistValue::data({})},
        {"when", PlistValue::date(86400)}, // the format keeps whole seconds
        {"list", PlistValue::array({PlistValue::integer(-1), PlistValue::string("x")})},
        {"group", PlistValue::dict(inner)},
    };
    const PlistValue back = roundTrip(PlistValue::dict(dict));
    ASSERT_TRUE(back.isDict());
    EXPECT_EQ(back.asDict()->size(), dict.size());
    for (const auto& [key, item] : dict) {
        auto found = back.asDict()->find(key);
        ASSERT_NE(found, back.asDict()->end()) << key;
        EXPECT_TRUE(found->second == item) << key;
    }
}

TEST(PlistXml, NegativeZeroAndNaNAreStoredInTheFormsTheWriterCarries) {
    // The writer prints -0.0 as "0.0" and every NaN as "nan": storing the
    // canonical forms keeps a value (and a checksum over its bits) stable.
    const PlistValue zero = PlistValue::real(-0.0);
    // The sign is already dropped when the value is made, so the stored value equals what the
    // reader returns.
    EXPECT_FALSE(std::signbit(zero.realValue()));
    EXPECT_TRUE(roundTrip(zero) == zero);
    const PlistValue nan = PlistValue::real(-std::numeric_limits<double>::quiet_NaN());
    // This holds only if PlistValue's == does not compare reals with double's ==, under which a
    // NaN never equals itself.
    EXPECT_TRUE(roundTrip(nan) == nan);
}

TEST(PlistXml, NumberConversionsKeepLowBitsAndSaturateReals) {
    const auto u32max = PlistValue::unsignedInteger(4294967295u);
    // Narrowing keeps the low bits: 4294967295 is all ones in 32 bits, so intValue gives -1, and
    // 2^32 + 5 gives 5. Reals truncate toward zero and saturate, NaN gives 0, yet -1.0 as an
    // unsigned int gives all ones; a string is never parsed.
    EXPECT_EQ(u32max.intValue(), -1);
    EXPECT_EQ(u32max.unsignedIntValue(), 4294967295u);
    EXPECT_EQ(PlistValue::integer(-1).unsignedLongLongValue(), UINT64_MAX);
    EXPECT_EQ(PlistValue::integer((int64_t(1) << 32) + 5).intValue(), 5);
    EXPECT_EQ(PlistValue::real(3.9).intValue(), 3);
    EXPECT_EQ(PlistValue::real(-3.9).longLongValue(), -3);
    EXPECT_EQ(PlistValue::real(1e300).intValue(), INT32_MAX);
    EXPECT_EQ(PlistValue::real(-1e300).longLongValue(), INT64_MIN);
    EXPECT_EQ(PlistValue::real(1e300).unsignedLongLongValue(), UINT64_MAX);
    EXPECT_EQ(PlistValue::real(std::nan("")).intValue(), 0);
    EXPECT_EQ(PlistValue::real(-1.0).unsignedIntValue(), 4294967295u);
    EXPECT_EQ(PlistValue::boolean(true).intValue(), 1);
    EXPECT_TRUE(PlistValue::real(0.5).boolValue());
    EXPECT_EQ(PlistValue::integer(-7).doubleValue(), -7.0);
    EXPECT_EQ(PlistValue::string("12").intValue(), 0);
}

TEST(PlistXml, CountsEveryOpeningWhateverClosesIt) {
    struct Case {
        const char* text;
        size_t containers;
        size_t keys;
    } cases[] = {
        {"<plist><string>x</string></plist>", 0, 0},
        {"<dict><key>a</key><dict></dict><dict/></dict>", 3, 1},
        {"<array><array/><array/><array/></array>", 4, 0},
        // Inside comments, declarations, character data and attribute
        // values as well.
        {"<dict><!-- </dict><dict><key> --><dict></dict></dict>", 3, 1},
        {"<dict><![CDATA[</dict>]]><array a=\"</array><array>\"></array></dict>", 3, 0},
        {"<array><!--></array>--><array><!--></array>-->", 2, 0},
        {"<dict ><dict\n></dict ></dict><keyed>", 2, 1},
    };
    // Closings are never counted: the second case's 3 containers are <dict>, <dict> and <dict/>. A
    // tag that only starts with key, as <keyed>, counts as a key.
    for (const Case& c : cases) {
        const platform::PlistTextCounts counts =
            platform::countPlistText(c.text, std::strlen(c.text));
        EXPECT_EQ(counts.containers, c.containers) << c.text;
        EXPECT_EQ(counts.keys, c.keys) << c.text;
    }
}

// Texts that made libplist build a tree deeper than its recursive free can
// take (the closings it never sees counted as closings), and keys crafted to
// share hash buckets: refused before the library sees them, within the size
// cap as beyond it.
TEST(PlistXml, StructureTheLibraryCannotTakeIsRefused) {
    const auto repeat = [](const std::string& unit, size_t times) {
        std::string text = "<plist>";
        text.reserve(text.size() + unit.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += unit;
        return text;
    };
    // Each unit holds one opening whose closing is hidden in a comment or attribute, so a text of
    // N units holds N openings, far past the container cap.
    for (const std::string& text :
         {repeat("<array><!--></array>-->", 250000), repeat("<array><!--></array>-->", 40000),
          repeat("<array a=\"</array></array>\">", 30000),
          repeat("<array>", platform::kMaxPlistContainers + 1)})
        EXPECT_FALSE(platform::parsePlistXml(text.data(), text.size()).has_value()) << text.size();

    // Keys built from "Ez" and "FY" share the library's hash buckets.
    const auto keys = [](size_t count) {
        std::string text = "<plist><dict>";
        // Key i spells its low 11 bits, "Ez" for a one and "FY" for a zero: 22-character keys,
        // distinct for up to 2048 of them.
        for (size_t i = 0; i < count; ++i) {
            text += "<key>";
            for (int bit = 0; bit < 11; ++bit)
                text += (i >> bit) & 1 ? "Ez" : "FY";
            text += "</key><true/>";
        }
        return text + "</dict></plist>";
    };
    const std::string most = keys(platform::kMaxPlistKeys);
    const auto parsed = platform::parsePlistXml(most.data(), most.size());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->asDict()->size(), platform::kMaxPlistKeys);
    const std::string more = keys(platform::kMaxPlistKeys + 1);
    EXPECT_FALSE(platform::parsePlistXml(more.data(), more.size()).has_value());

    // The writer keeps to the reader's caps: a store it could not read back
    // is not written.
    PlistValue::Dict dict;
    // The writer accepts the cap of keys and refuses one more, matching the reader's limit above.
    for (size_t i = 0; i < platform::kMaxPlistKeys; ++i)
        dict["k" + std::to_string(i)] = PlistValue::boolean(true);
    EXPECT_TRUE(platform::writePlistXml(PlistValue::dict(dict)).has_value());
    dict["one more"] = PlistValue::boolean(true);
    EXPECT_FALSE(platform::writePlistXml(PlistValue::dict(dict)).has_value());
}

TEST(PlistXml, AValueTheWriterRefusesIsRefusedForItsRealReason) {
    // Each case lies just past one cap: one key too many, kMaxPlistContainers arrays plus the one
    // holding them, a string whose markup pushes the text over the byte cap, kMaxPlistDepth arrays
    // around a boolean, one '&' past the entity cap, and text one character over its length with a
    // '<' to escape.
    PlistValue::Dict keys;
    for (size_t i = 0; i <= platform::kMaxPlistKeys; ++i)
        keys["k" + std::to_string(i)] = PlistValue::boolean(true);
    PlistValue::Array arrays(platform::kMaxPlistContainers, PlistValue::array());
    PlistValue deep = PlistValue::boolean(true);
    for (int i = 0; i < platform::kMaxPlistDepth; ++i)
        deep = PlistValue::array({deep});
    const struct {
        PlistValue value;
        const char* reason;
    } cases[] = {
        {PlistValue::dict(keys), "more than 1024 keys"},
        {PlistValue::array(arrays), "more than 1024 dictionaries and arrays"},
        {PlistValue::string(std::string(platform::kMaxPlistBytes, 'x')), "over 1 MiB"},
        {deep, "nests too deeply"},
        {PlistValue::string(std::string(platform::kMaxPlistEntities + 1, '&')),
         "more than 16384 character entities"},
        {PlistValue::string(std::string(platform::kMaxPlistEntityText, 'x') + '<'),
         "more than 64 KiB in a text holding a character entity"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(platform::writePlistXml(c.value, &reason).has_value());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(PlistXml, TheSizesOfPiecesAddUpToTheWrittenText) {
    PlistValue::Dict inner;
    inner["data"] = PlistValue::data(PlistValue::Bytes(200, 7));
    inner["real"] = PlistValue::real(0.1);
    inner["date"] = PlistValue::date(123456.0);
    inner["text"] = PlistValue::string("two\nlines <&> \"'\xC3\xA9");
    inner["none"] = PlistValue::dict();
    inner["list"] = PlistValue::array({PlistValue::integer(-1), PlistValue::array(),
                                       PlistValue::data(PlistValue::Bytes(100, 1))});
    PlistValue::Dict outer;
    outer["a & <b>"] = PlistValue::dict(inner);
    outer["n"] = PlistValue::unsignedInteger(UINT64_MAX);
    for (const PlistValue& value :
         {PlistValue::dict(outer), PlistValue::dict(), PlistValue::data(PlistValue::Bytes(500, 3)),
          PlistValue::array({PlistValue::dict(inner)})}) {
        const auto text = platform::writePlistXml(value);
        ASSERT_TRUE(text.has_value());
        // The document's fixed wrapping plus the value's size at indentation level 0 must equal
        // the written length exactly, for nested, empty, data and array values alike.
        EXPECT_EQ(platform::plistXmlDocumentSize() + platform::plistXmlValueSize(value, 0),
                  text->size())
            << *text;
        const platform::PlistTextCounts counts =
            platform::countPlistText(text->data(), text->size());
        EXPECT_EQ(platform::countPlistValue(value).keys, counts.keys);
        EXPECT_EQ(platform::countPlistValue(value).containers, counts.containers);
    }
    // A key's line, and an empty dictionary opened by its first entry.
    const PlistValue one = PlistValue::dict({{"k<", PlistValue::dict({{"", PlistValue()}})}});
    // A dictionary's size is its empty form plus the extra for opening it, plus each key's line
    // and each value one level deeper; "k<" needs escaping and the empty key has no text.
    EXPECT_EQ(platform::plistXmlValueSize(one, 0),
              platform::plistXmlValueSize(PlistValue::dict(), 0) +
                  platform::plistXmlOpenedDictSize(0) + platform::plistXmlKeySize("k<", 1) +
                  platform::plistXmlValueSize(PlistValue::dict(), 1) +
                  platform::plistXmlOpenedDictSize(1) + platform::plistXmlKeySize("", 2) +
                  platform::plistXmlValueSize(PlistValue(), 2));
}

TEST(PlistXml, TooDeepOrTooLargeTextIsRefusedBeforeParsing) {
    // kMaxPlistDepth arrays pass; one level more of dictionaries, or 100000, is refused.
    const std::string ok = nested(platform::kMaxPlistDepth, "<array>", "</array>");
    EXPECT_TRUE(platform::parsePlistXml(ok.data(), ok.size()).has_value());
    for (int levels : {platform::kMaxPlistDepth + 1, 100000}) {
        const std::string deep = nested(levels, "<dict><key>k</key>", "</dict>");
        EXPECT_FALSE(platform::parsePlistXml(deep.data(), deep.size()).has_value()) << levels;
    }
    std::string large = "<plist><string>";
    large.resize(platform::kMaxPlistBytes + 1, 'x');
    EXPECT_FALSE(platform::parsePlistXml(large.data(), large.size()).has_value());
    for (const char* bad : {"", "garbage", "<plist><dict><key>a</key>", "<plist><integer>"})
        EXPECT_FALSE(platform::parsePlistXml(bad, std::strlen(bad)).has_value()) << bad;
    // A zero byte inside a string or key (found by fuzzing: the library
    // aborted on it).
    for (const std::string& zero :
         {std::string("<plist><string>\0</string></plist>", 33),
          std::string("<plist><dict><key>a\0</key><true/></dict></plist>", 48)})
        EXPECT_FALSE(platform::parsePlistXml(zero.data(), zero.size()).has_value());
}

TEST(PlistXml, TextTheFormatCanCarry) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"", true},
        {"plain <&> \t\r\n", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true}, // 2-, 3- and 4-byte forms
        {std::string("nul\0", 4), false},
        {"bell\x07", false},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xEF\xBF\xBE", false},     // U+FFFE
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xC3", false},             // cut short
        {"\xFF", false},
    };
    // Tab, carriage return and newline pass while NUL and other control bytes do not, and UTF-8
    // must be well formed and in range; the NUL case gives its length so its zero byte stays in
    // the string.
    for (const Case& c : cases)
        EXPECT_EQ(platform::isPlistText(c.text), c.ok) << c.text;
}
