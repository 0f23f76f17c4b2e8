#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "system/PlistValue.h"
#include "system/PlistXml.h"

using platform::PlistValue;

namespace {

PlistValue roundTrip(const PlistValue& value) {
    auto text = platform::writePlistXml(value);
    EXPECT_TRUE(text.has_value());
    if (!text) return {};
    auto back = platform::parsePlistXml(text->data(), text->size());
    EXPECT_TRUE(back.has_value()) << *text;
    return back ? *back : PlistValue();
}

std::string nested(int levels, const char* open, const char* close) {
    std::string text = "<plist>";
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += close;
    return text + "</plist>";
}

} // namespace

TEST(PlistXml, EveryKindReadsBackAsWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    PlistValue::Dict inner{{"deep", PlistValue::boolean(false)}};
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
    EXPECT_FALSE(std::signbit(zero.realValue()));
    EXPECT_TRUE(roundTrip(zero) == zero);
    const PlistValue nan = PlistValue::real(-std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(roundTrip(nan) == nan);
}

TEST(PlistXml, NumberConversionsKeepLowBitsAndSaturateReals) {
    const auto u32max = PlistValue::unsignedInteger(4294967295u);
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

TEST(PlistXml, NestingBoundNeverUnderCounts) {
    struct Case {
        const char* text;
        int bound;
    } cases[] = {
        {"<plist><string>x</string></plist>", 0},
        {"<dict><key>a</key><dict></dict><dict/></dict>", 2},
        {"<array><array/><array/><array/></array>", 1},
        // Closings inside comments, declarations and character data do not
        // count; openings there do.
        {"<dict><!-- </dict></dict> --><dict></dict></dict>", 2},
        {"<dict><![CDATA[</dict>]]><dict></dict></dict>", 2},
        {"<!-- <dict><dict> --><dict></dict>", 3},
        // Anything that may open a level does.
        {"<dict ><dict\n></dict ></dict>", 2},
        {"<dict/ ><dict/ >", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::plistNestingBound(c.text, std::strlen(c.text)), c.bound) << c.text;
}

TEST(PlistXml, TooDeepOrTooLargeTextIsRefusedBeforeParsing) {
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
    for (const std::string& zero : {std::string("<plist><string>\0</string></plist>", 33),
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
    for (const Case& c : cases) EXPECT_EQ(platform::isPlistText(c.text), c.ok) << c.text;
}
