/*
 * Tests a small regular-expression engine through its C-style interface. regexCompile gives a
 * pattern or an error message, regexSearch and regexMatch run it on NUL-terminated text, and
 * regexGetSubexpression reports the captures of the last successful run. Table rows go through
 * checkCase, which compiles a heap copy of the pattern, runs the chosen operation, and checks
 * group 0 and each listed capture by offset and text. The cases pin down the dialect's own rules:
 * repeats that do not backtrack, operators that are literal at the start of an element, 16-bit
 * repeat counts, and bounds on pattern length, nesting and matching work.
 */
#include "engine/Regex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Search looks for a match anywhere and reports its span. Whole asks whether the entire text
// matches.
enum class Op { Search, Whole };

// An expected capture: its offset in the text and its text; nullptr text
// means the group must report "unset".
struct Cap {
    int at;
    const char* text;
};
// Goes in a captures list where that group must report unset; its offset is never compared.
const Cap kUnset{-1, nullptr};

// One table row: compile pattern, run op on text, then compare the result and any listed captures
// by group number, starting at group 0.
struct MatchCase {
    const char* pattern;
    std::string text;
    Op op;
    bool expected;
    std::vector<Cap> captures; // from group 0; empty: not checked
};

struct ErrorCase {
    std::string pattern;
    const char* error;
};

// Keeps printable ASCII and writes every other byte as \xHH, so traces show tabs, control bytes
// and high bytes; a tab becomes \x09.
std::string describe(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// An exact-size heap copy, so that AddressSanitizer sees a read past the NUL
// (a short std::string keeps its bytes inside the object).
std::unique_ptr<char[]> heapCopy(const std::string& s) {
    // Copies size() + 1 bytes, so the NUL is the last byte of the allocation.
    std::unique_ptr<char[]> copy(new char[s.size() + 1]);
    std::memcpy(copy.get(), s.c_str(), s.size() + 1);
    return copy;
}

// For Whole the expected span is the entire text, so in both modes group 0 must start and end
// exactly where the span does. The pattern copy is a temporary freed when the compile statement
// ends, so any later read of it would show under AddressSanitizer.
void checkCase(const MatchCase& c) {
    SCOPED_TRACE("pattern '" + describe(c.pattern) + "' text '" + describe(c.text) + "' " +
                 (c.op == Op::Search ? "search" : "whole"));
    const char* error = nullptr;
    RegexHandle re(regexCompile(heapCopy(c.pattern).get(), &error));
    ASSERT_TRUE(re) << error;
    // Kept alive to the end, because captures point into this copy and are compared by their
    // offset from it.
    const std::unique_ptr<char[]> textCopy = heapCopy(c.text);
    const char* text = textCopy.get();
    const char* begin = nullptr;
    const char* end = nullptr;
    bool result;
    if (c.op == Op::Search) {
        result = regexSearch(re.get(), text, &begin, &end);
    } else {
        result = regexMatch(re.get(), text);
        begin = text;
        end = text + c.text.size();
    }
    ASSERT_EQ(result, c.expected);
    if (!result) {
        // A failed run must leave group 0 unset.
        EXPECT_FALSE(regexGetSubexpression(re.get(), 0, nullptr, nullptr));
        return;
    }
    const char* g0 = nullptr;
    int g0Length = -1;
    ASSERT_TRUE(regexGetSubexpression(re.get(), 0, &g0, &g0Length));
    EXPECT_EQ(g0, begin);
    EXPECT_EQ(g0 + g0Length, end);
    // Index i is the group number, so captures[0] checks group 0 again, by offset and text.
    for (size_t i = 0; i < c.captures.size(); ++i) {
        SCOPED_TRACE("group " + std::to_string(i));
        const char* at = nullptr;
        int length = -1;
        const bool set = regexGetSubexpression(re.get(), static_cast<int>(i), &at, &length);
        if (!c.captures[i].text) {
            EXPECT_FALSE(set);
            continue;
        }
        ASSERT_TRUE(set);
        EXPECT_EQ(at - text, c.captures[i].at);
        EXPECT_EQ(std::string(at, static_cast<size_t>(length)), c.captures[i].text);
    }
}

void checkCases(const std::vector<MatchCase>& cases) {
    for (const MatchCase& c : cases)
        checkCase(c);
}

// Returns "(compiled)" on success, so a row that should fail says so in its failure message.
std::string compileError(const std::string& pattern) {
    const char* error = nullptr;
    RegexHandle re(regexCompile(heapCopy(pattern).get(), &error));
    if (re) return "(compiled)";
    return error ? error : "(no message)";
}

// An empty pattern, an empty group and an empty last alternative are all rejected.
TEST(Regex, CompileErrorsGiveTheirMessage) {
    const std::vector<ErrorCase> cases = {
        {"", "letter expected"},
        {"a|", "letter expected"},
        {"(", "letter expected"},
        {"^", "letter expected"},
        {"a\tb", "letter expected"},
        {"\\", "letter expected"},
        {"ab\\", "letter expected"},
        {"[\\", "letter expected"},
        {"[a-", "letter expected"},
        {"[a-\\", "letter expected"},
        {"[a-\x01]", "letter expected"},
        {"\xC3\xA9", "letter expected"},
        {"a)", "unexpected character"},
        {"a**", "unexpected character"},
        {"a+*", "unexpected character"},
        {"a?+", "unexpected character"},
        {"a{2}*", "unexpected character"},
        {"()", "expected paren"},
        {"(a", "expected paren"},
        {"(a|)", "expected paren"},
        {"(?x)", "expected paren"},
        {"(?", "expected paren"},
        {"[abc", "expected paren"},
        {"[^", "expected paren"},
        {"a{2,3", "expected paren"},
        {"a{2,x}", "expected paren"},
        {"a{2,", "expected paren"},
        {"[]", "empty class"},
        {"[^]", "empty class"},
        {"[]a]", "empty class"},
        {"[z-a]", "invalid range"},
        {"[a-]", "invalid range"},
        {"[a-\\\xFF]", "invalid range"},
        {"[\\d-z]", "cannot use character classes in ranges"},
        {"[a\\w-]", "cannot use character classes in ranges"},
        {"a{x}", "number expected"},
        {"a{}", "number expected"},
        {"a{,2}", "number expected"},
        {"a{1234567890}", "overflow in numeric constant"},
        {"a{1,1234567890}", "overflow in numeric constant"},
        {"a{2", ", or } expected"},
        {"a{2x}", ", or } expected"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(compileError(c.pattern), c.error) << "pattern '" << describe(c.pattern) << "'";
}

// A null text fails the run and still resets begin and end, which start non-null to show it. A
// null pattern handle fails every call, and regexFree accepts null.
TEST(Regex, CompileHandlesNullArguments) {
    const char* error = nullptr;
    EXPECT_EQ(regexCompile(nullptr, &error), nullptr);
    EXPECT_STREQ(error, "letter expected");
    EXPECT_EQ(regexCompile("[", nullptr), nullptr);

    RegexHandle re(regexCompile("a", &error));
    ASSERT_TRUE(re);
    EXPECT_EQ(error, nullptr);
    const char* begin = "x";
    const char* end = "x";
    EXPECT_FALSE(regexSearch(re.get(), nullptr, &begin, &end));
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(end, nullptr);
    EXPECT_FALSE(regexMatch(re.get(), nullptr));
    EXPECT_FALSE(regexSearch(nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(regexMatch(nullptr, "a"));
    EXPECT_FALSE(regexGetSubexpression(nullptr, 0, nullptr, nullptr));
    regexFree(nullptr);
}

// [^.]+ may cross '/', so "dir.d/file" reports ".d/file". A trailing dot, or no dot at all, gives
// no match.
TEST(Regex, UriExtensionSearch) {
    const char* ext = "\\.([^.]+)$";
    checkCases({
        {ext, "a.b.c", Op::Search, true, {{3, ".c"}, {4, "c"}}},
        {ext, "icon.png", Op::Search, true, {{4, ".png"}, {5, "png"}}},
        {ext, "dir.d/file", Op::Search, true, {{3, ".d/file"}, {4, "d/file"}}},
        {ext, "noext", Op::Search, false, {}},
        {ext, "trailing.", Op::Search, false, {}},
        {ext, "", Op::Search, false, {}},
    });
}

TEST(Regex, BasicSearchAndWholeMatch) {
    // Search never tries the position at the text end, so "x*" finds nothing in empty text, though
    // a whole match of it succeeds. ^ holds only at the text start, even inside a group or an
    // alternative, and . also takes a newline.
    checkCases({
        {"a|b", "b", Op::Whole, true, {}},
        {"a|b|c", "c", Op::Whole, true, {}},
        {"a|b", "ab", Op::Whole, false, {}},
        {"^b", "ab", Op::Search, false, {}},
        {"^b", "ba", Op::Search, true, {{0, "b"}}},
        {"b$", "ab", Op::Search, true, {{1, "b"}}},
        {"b$", "ba", Op::Search, false, {}},
        {"[a-c]x", "bx", Op::Whole, true, {}},
        {"[^a-c]", "d", Op::Whole, true, {}},
        {"[^a-c]", "b", Op::Whole, false, {}},
        {"[\\d_]+", "4_2", Op::Whole, true, {}},
        {"a{2,3}", "aaa", Op::Whole, true, {}},
        {"a{2,3}", "aaaa", Op::Whole, false, {}},
        {"a{2,3}", "a", Op::Whole, false, {}},
        {"a{2,}", "aaaaa", Op::Whole, true, {}},
        {"a{2}", "aa", Op::Whole, true, {}},
        {"a{0}", "", Op::Whole, true, {}},
        {"a{0}", "a", Op::Whole, false, {}},
        {"x*", "abc", Op::Search, true, {{0, ""}}},
        {"x*", "", Op::Whole, true, {{0, ""}}},
        {"x*", "", Op::Search, false, {}},
        {"b", "abcb", Op::Search, true, {{1, "b"}}},
        {"$", "abc", Op::Search, false, {}}, // the position at the text end is never tried
        {"a|$", "b", Op::Search, false, {}},
        {"(?:ab)+", "abab", Op::Whole, true, {{0, "abab"}}},
        {"(^a)", "ba", Op::Search, false, {}},
        {"a|^b", "cb", Op::Search, false, {}},
        {"a|^b", "b", Op::Whole, true, {}},
        {".", "\n", Op::Whole, true, {}},
        {"sounds/[a-z_]+[0-9]*\\.wav", "sounds/boom_2.wav", Op::Whole, true, {}},
        {"sounds/[a-z_]+[0-9]*\\.wav", "sounds/boom_2.wavx", Op::Whole, false, {}},
    });
}

// The dialect's own rules where common dialects differ.
TEST(Regex, RepeatsDoNotBacktrack) {
    // Once its minimum is met, a repeat stops after any iteration where the following element
    // would match, and it never gives one back. For ".*\.png" on "a.b.png", . takes 'a', sees '.'
    // ahead and stops, so \.png is tried on ".b.p" and fails. On "ab.png" it stops after "ab" and
    // succeeds. An alternation keeps its first success, and a minimum above the maximum, as in
    // a{3,1}, never matches.
    checkCases({
        {"a*b", "aaab", Op::Search, true, {{0, "aaab"}}},
        {"a*a", "aaa", Op::Whole, false, {}},
        {"a*a", "aaa", Op::Search, true, {{0, "aa"}}},
        {"a*a", "a", Op::Search, false, {}},
        {"a+a", "aaa", Op::Search, true, {{0, "aa"}}},
        {"a{2,}a", "aaa", Op::Whole, true, {}},
        {"a{2,}a", "aaaa", Op::Whole, false, {}},
        {".*\\.png", "a.b.png", Op::Whole, false, {}},
        {".*\\.png", "ab.png", Op::Whole, true, {}},
        {"(a|ab)c", "abc", Op::Whole, false, {}},
        {"(a|ab)c", "ac", Op::Whole, true, {}},
        {"(a*b+)c", "abbc", Op::Whole, true, {{0, "abbc"}, {0, "abb"}}},
        {"(x*)x", "xx", Op::Whole, true, {{0, "xx"}, {0, "x"}}},
        // The look-ahead at the following group passes that group its own next
        // node ('x'), so the inner x* stops early and {2} is reached.
        {"x*(?:(?:x*){2})x", "xxxx", Op::Whole, true, {}},
        // A following repeat with minimum 0 is not looked at: a* takes all.
        {"a*(a)?", "aa", Op::Whole, true, {{0, "aa"}, kUnset}},
        // Alternatives see nothing of what follows them, not even within.
        {"(x*)x|q", "xx", Op::Whole, false, {}},
        {"a{3,1}", "a", Op::Whole, false, {}},
        {"a{3,1}", "aaa", Op::Whole, false, {}},
        {"a{3,1}", "aaaa", Op::Search, false, {}},
        // A repeat stops at the text end, even when empty iterations could
        // still reach the minimum.
        {"a(?:b?){3}", "a", Op::Whole, false, {}},
        {"(?:b?){3}c", "c", Op::Whole, true, {}},
    });
}

TEST(Regex, OperatorsAreLiteralsAtTheStartOfAnElement) {
    // An operator with nothing before it in its element is an ordinary character. This covers a
    // leading *, |, ) or {, and a ? or {2} after a repeat, so "a*?" needs a literal '?'. In "())"
    // the first ')' is the group's content. \0, \1 and \e are the plain characters, while \t, \n,
    // \r, \f and \v are control characters.
    checkCases({
        {"*a", "*a", Op::Whole, true, {}},
        {"a^b", "a^b", Op::Whole, true, {}},
        {"a*?", "aaa?", Op::Whole, true, {}},
        {"a*?", "aaa", Op::Whole, false, {}},
        {"a*{2}", "aa{2}", Op::Whole, true, {}},
        {"{3,1}", "{3,1}", Op::Whole, true, {}},
        {"())", ")", Op::Whole, true, {{0, ")"}, {0, ")"}}},
        {"|a", "|a", Op::Whole, true, {}},
        {"a||b", "|b", Op::Whole, true, {}},
        {"(|a)", "|a", Op::Whole, true, {}},
        {"]", "]", Op::Whole, true, {}},
        {"\\.", ".", Op::Whole, true, {}},
        {"\\.", "a", Op::Whole, false, {}},
        {"\\\\", "\\", Op::Whole, true, {}},
        {"\\0\\1\\e", "01e", Op::Whole, true, {}},
        {"\\t\\n\\r\\f\\v", "\t\n\r\f\v", Op::Whole, true, {}},
    });
}

TEST(Regex, RepeatCountsKeepSixteenBits) {
    // Repeat counts keep their low 16 bits, and a maximum that ends up as 65535 means no maximum.
    // Only the larger 1234567890 is rejected as an overflow.
    checkCases({
        {"a{65537}", "a", Op::Whole, true, {}},                         // 65537 -> 1
        {"a{0,65535}", "aaaa", Op::Whole, true, {}},                    // 65535: no upper bound
        {"a{0,131071}", "aaaa", Op::Whole, true, {}},                   // 131071 -> 65535
        {"a{65535}", "aaa", Op::Whole, false, {}},                      // minimum 65535
        {"a{999999999}", std::string(51711, 'a'), Op::Whole, true, {}}, // -> 51711
    });
}

TEST(Regex, ClassesAndClassEscapes) {
    // Each capital escape matches what its lower-case form rejects. Inside a class, \b is the
    // letter b and \n a newline, and a '-' that comes first or right after a range is literal.
    // "[--/]" is the range from '-' to '/'.
    checkCases({
        {"\\d+", "0123456789", Op::Whole, true, {}},
        {"\\d", "a", Op::Whole, false, {}},
        {"\\D", "a", Op::Whole, true, {}},
        {"\\a+", "abXY", Op::Whole, true, {}},
        {"\\A", "1", Op::Whole, true, {}},
        {"\\A", "a", Op::Whole, false, {}},
        {"\\l+", "abc", Op::Whole, true, {}},
        {"\\l", "A", Op::Whole, false, {}},
        {"\\u", "A", Op::Whole, true, {}},
        {"\\u", "a", Op::Whole, false, {}},
        {"\\s", " ", Op::Whole, true, {}},
        {"\\S", " ", Op::Whole, false, {}},
        {"\\w+", "a_1Z", Op::Whole, true, {}},
        {"\\W", "-", Op::Whole, true, {}},
        {"\\W", "_", Op::Whole, false, {}},
        {"\\x+", "09afAF", Op::Whole, true, {}},
        {"\\x", "g", Op::Whole, false, {}},
        {"\\X", "g", Op::Whole, true, {}},
        {"\\p", "!", Op::Whole, true, {}},
        {"\\P", "a", Op::Whole, true, {}},
        {"\\c", "\x01", Op::Whole, true, {}},
        {"\\C", "\x01", Op::Whole, false, {}},
        {"[\\s\\d]+", "1 2", Op::Whole, true, {}},
        {"[^\\d]", "5", Op::Whole, false, {}},
        {"[\\b]", "b", Op::Whole, true, {}},
        {"[\\n]", "\n", Op::Whole, true, {}},
        {"[\\t-\\r]", "\v", Op::Whole, true, {}},
        {"[a-\\d]", "c", Op::Whole, true, {}}, // \d as an upper bound is the letter d
        {"[a-\\d]", "e", Op::Whole, false, {}},
        {"[-a]", "-", Op::Whole, true, {}},
        {"[^-]", "-", Op::Whole, false, {}},
        {"[a-c-e]", "-", Op::Whole, true, {}}, // '-' right after a range is literal
        {"[a-c-e]", "d", Op::Whole, false, {}},
        {"[--/]", ".", Op::Whole, true, {}},
        {"[!-]]", "A", Op::Whole, true, {}}, // the range '!'..']'
        {"[\\]]", "]", Op::Whole, true, {}},
        {"[.$(]+", ".$(", Op::Whole, true, {}},
    });
}

// Both text ends count as white space: \b holds at the start of "abc" and after the final 'a' of
// "a", while \B holds in empty text and after a final space.
TEST(Regex, WordBoundarySeparatesWhiteSpaceFromTheRest) {
    // In " ab ", \b first holds at offset 1. .+ takes 'a', sees no boundary ahead, then takes 'b'
    // and stops because \b holds at offset 3.
    checkCases({
        {"\\b", "abc", Op::Search, true, {{0, ""}}},
        {"\\b", "   ", Op::Search, false, {}},
        {"\\bb", "a b", Op::Search, true, {{2, "b"}}},
        {"a\\b", "a b", Op::Search, true, {{0, "a"}}},
        {"a\\b", "ab", Op::Search, false, {}},
        {"a\\b", "a", Op::Whole, true, {}}, // at the text end
        {"a \\b", "a ", Op::Whole, false, {}},
        {"\\Ba", "ba", Op::Search, true, {{1, "a"}}},
        {"\\B", "", Op::Whole, true, {}},
        {"\\b", "", Op::Whole, false, {}},
        {" \\B", " ", Op::Whole, true, {}},
        {"\\b.+\\b", " ab ", Op::Search, true, {{1, "ab"}}},
    });
}

// Groups are numbered by their opening parenthesis, left to right. A group in an alternative not
// taken reads unset, and a repeated group keeps its last iteration, so "(a)+" on "aa" reports
// offset 1.
TEST(Regex, CapturesRecordUnderTheirOwnNumber) {
    checkCases({
        {"(a)|(b)", "b", Op::Search, true, {{0, "b"}, kUnset, {0, "b"}}},
        {"x(a)|(b)", "b", Op::Search, true, {{0, "b"}, kUnset, {0, "b"}}},
        {"(a)|(b)", "a", Op::Search, true, {{0, "a"}, {0, "a"}, kUnset}},
        {"((a)(b))", "ab", Op::Whole, true, {{0, "ab"}, {0, "ab"}, {0, "a"}, {1, "b"}}},
        {"(?:a)(b)", "ab", Op::Whole, true, {{0, "ab"}, {1, "b"}}},
        {"(a)?b", "b", Op::Whole, true, {{0, "b"}, kUnset}},
        {"(a)+", "aa", Op::Whole, true, {{0, "aa"}, {1, "a"}}}, // last iteration
        // What a failed alternative recorded is taken back.
        {"(?:(a)x)|(ay)", "ay", Op::Whole, true, {{0, "ay"}, kUnset, {0, "ay"}}},
        {"a*(b)", "aab", Op::Search, true, {{0, "aab"}, {2, "b"}}},
        // a{2,} looks at what follows after each iteration; the look-ahead
        // that took the first alternative at offset 1 records nothing.
        {"a{2,}(?:(a)|b)", "aab", Op::Whole, true, {{0, "aab"}, kUnset}},
    });
}

// Before any run, group 0 fails and zeroes both outputs. After "(a)(b)" matches, groups 0 to 2 are
// valid, 3 and -1 are not, and null output pointers are accepted.
TEST(Regex, SubexpressionRangeIsChecked) {
    RegexHandle re(regexCompile("(a)(b)", nullptr));
    ASSERT_TRUE(re);
    const char* begin = "x";
    int length = 7;
    EXPECT_FALSE(regexGetSubexpression(re.get(), 0, &begin, &length)); // nothing matched yet
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(length, 0);
    ASSERT_TRUE(regexMatch(re.get(), "ab"));
    EXPECT_TRUE(regexGetSubexpression(re.get(), 2, &begin, &length));
    EXPECT_FALSE(regexGetSubexpression(re.get(), 3, &begin, &length));
    EXPECT_FALSE(regexGetSubexpression(re.get(), -1, &begin, &length));
    EXPECT_TRUE(regexGetSubexpression(re.get(), 1, nullptr, nullptr));
}

TEST(Regex, CapturesOfAnEarlierTextAreNotReported) {
    RegexHandle re(regexCompile("(a)|b", nullptr));
    ASSERT_TRUE(re);
    auto first = std::make_unique<std::string>("xa");
    ASSERT_TRUE(regexSearch(re.get(), first->c_str(), nullptr, nullptr));
    const char* begin = nullptr;
    int length = 0;
    ASSERT_TRUE(regexGetSubexpression(re.get(), 1, &begin, &length));
    EXPECT_EQ(begin, first->c_str() + 1);
    // Freed before the next search, so the only captures that may be reported are those of the new
    // text.
    first.reset();

    const std::string second = "b";
    ASSERT_TRUE(regexSearch(re.get(), second.c_str(), nullptr, nullptr));
    EXPECT_FALSE(regexGetSubexpression(re.get(), 1, &begin, &length));
    ASSERT_TRUE(regexGetSubexpression(re.get(), 0, &begin, &length));
    EXPECT_EQ(begin, second.c_str());

    // A failed search or whole match leaves nothing behind either.
    EXPECT_FALSE(regexSearch(re.get(), "zzz", nullptr, nullptr));
    EXPECT_FALSE(regexGetSubexpression(re.get(), 0, &begin, &length));
    ASSERT_TRUE(regexMatch(re.get(), "a"));
    // A failed whole match clears what the earlier successful one recorded.
    EXPECT_FALSE(regexMatch(re.get(), "ab"));
    EXPECT_FALSE(regexGetSubexpression(re.get(), 0, &begin, &length));
    EXPECT_FALSE(regexGetSubexpression(re.get(), 1, &begin, &length));
}

// Reads at and past the text end, empty iterations and high bytes: the suite
// also runs under AddressSanitizer and UBSan, which catch a stray read.
TEST(Regex, NothingReadsPastTheTextEnd) {
    // Each text ends where the pattern could still want another character. With checkCase's
    // exact-size copy, one more read would land past the allocation.
    checkCases({
        {"a.", "a", Op::Search, false, {}},
        {"a.*", "a", Op::Whole, true, {{0, "a"}}},
        {"a.*", "a", Op::Search, true, {{0, "a"}}},
        {"a\\W", "a", Op::Search, false, {}},
        {"a\\S", "a", Op::Search, false, {}},
        {"a\\W*", "a", Op::Whole, true, {}},
        {"a[^b]", "a", Op::Search, false, {}},
        {"a[^b]*", "a", Op::Whole, true, {}},
        {"a\\b", "a", Op::Search, true, {{0, "a"}}},
        {"a\\B", "a", Op::Search, false, {}},
    });
}

// Empty iterations count toward a minimum away from the text end, so "(?:x?){5,}" matches empty
// before 'y'. "(x?)+" on "xxy" records an empty last iteration at offset 2, and 200 a's under four
// nested stars still finish.
TEST(Regex, RepeatsOfEmptyMatchesTerminate) {
    checkCases({
        {"(a*)*", "b", Op::Search, true, {{0, ""}, {0, ""}}},
        {"(a*)*", "aab", Op::Whole, false, {}},
        {"(x?)+", "xxy", Op::Search, true, {{0, "xx"}, {2, ""}}},
        {"(?:a?)*", "aa", Op::Whole, true, {}},
        {"(?:a?)*b", "aab", Op::Whole, true, {}},
        {"(?:x?){5,}", "y", Op::Search, true, {{0, ""}}},
        {"(?:x?){2,1}y", "y", Op::Whole, false, {}},
        {"\\b*", "ab", Op::Search, true, {{0, ""}}},
        {"\\B+a", "ba", Op::Search, true, {{1, "a"}}},
        {"$*", "a", Op::Search, true, {{0, ""}}},
        {"(?:(?:(?:a*)*)*)*b", std::string(200, 'a') + "b", Op::Whole, true, {}},
    });
}

// Bytes from 0x80 up are single characters: . takes one each, an escape takes one literally, and
// \w and \d exclude them while their negations include them. Ranges compare bytes as signed, so
// 'a' falls outside [\x80-\xFF].
TEST(Regex, HighBytesAreOrdinaryBytes) {
    checkCases({
        {"\\\xC3\\\xA9", "\xC3\xA9", Op::Whole, true, {}},
        {"\\\xC3", "\x43", Op::Whole, false, {}},
        {"..", "\xC3\xA9", Op::Whole, true, {}},
        {"[\\\x80-\\\xFF]+", "\xC3\xA9", Op::Whole, true, {}}, // ranges compare signed
        {"[\\\x80-\\\xFF]", "a", Op::Whole, false, {}},
        {"[^a]", "\xC3", Op::Whole, true, {}},
        {"\\w", "\xC3", Op::Whole, false, {}},
        {"\\W", "\xC3", Op::Whole, true, {}},
        {"\\d", "\xB2", Op::Whole, false, {}},
        {"\\D\\X\\S\\P\\C\\A", "\xB2\xB2\xB2\xB2\xB2\xB2", Op::Whole, true, {}},
        {"\\.([^.]+)$", "f.\xC3\xA9", Op::Search, true, {{1, ".\xC3\xA9"}, {2, "\xC3\xA9"}}},
    });
}

// Patterns longer than kRegexMaxPatternLength, or nested deeper than kRegexMaxNesting, fail. Those
// exactly at either limit compile. In the deepest one each level is a group, so group
// kRegexMaxNesting is the innermost, holding the single 'a'.
TEST(Regex, PatternLengthAndNestingAreBounded) {
    EXPECT_EQ(compileError(std::string(100000, 'a')), "unexpected character");
    EXPECT_EQ(compileError(std::string(kRegexMaxPatternLength + 1, 'a')), "unexpected character");
    const std::string longest(kRegexMaxPatternLength, 'a');
    RegexHandle re(regexCompile(longest.c_str(), nullptr));
    ASSERT_TRUE(re);
    EXPECT_TRUE(regexMatch(re.get(), longest.c_str()));

    auto nested = [](int depth) { return std::string(depth, '(') + "a" + std::string(depth, ')'); };
    EXPECT_EQ(compileError(nested(200)), "unexpected character");
    EXPECT_EQ(compileError(nested(kRegexMaxNesting + 1)), "unexpected character");
    EXPECT_EQ(compileError(std::string(200, '(')), "unexpected character");
    RegexHandle deepest(regexCompile(nested(kRegexMaxNesting).c_str(), nullptr));
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(regexMatch(deepest.get(), "a"));
    const char* begin = nullptr;
    int length = 0;
    ASSERT_TRUE(regexGetSubexpression(deepest.get(), kRegexMaxNesting, &begin, &length));
    EXPECT_EQ(length, 1);

    // Long sequences and long lists of alternatives compile and match.
    std::string alternatives = "b";
    // Each pass prepends 2 characters to an odd length, so the list stops at the largest odd
    // length within the limit.
    while (alternatives.size() + 2 <= static_cast<size_t>(kRegexMaxPatternLength))
        alternatives.insert(0, "a|");
    RegexHandle alt(regexCompile(alternatives.c_str(), nullptr));
    ASSERT_TRUE(alt);
    EXPECT_TRUE(regexMatch(alt.get(), "b"));
}

// Every run here must finish inside the 10-second budget checked below. Where the matcher gives
// up, the run returns false.
TEST(Regex, HostilePatternsGiveUpInsteadOfStalling) {
    const std::string as(3000, 'a');
    const auto started = std::chrono::steady_clock::now();
    {
        // Each iteration of every repeat looks ahead through the rest.
        RegexHandle re(regexCompile("a*(?:a*(?:a*(?:a*(?:a*b))))", nullptr));
        ASSERT_TRUE(re);
        EXPECT_FALSE(regexSearch(re.get(), as.c_str(), nullptr, nullptr));
        EXPECT_FALSE(regexMatch(re.get(), as.c_str()));
    }
    {
        // The look-aheads keep testing a class of 4000 items.
        const std::string pattern = "a*(?:a*(?:a*[" + std::string(4000, 'b') + "]))";
        RegexHandle re(regexCompile(pattern.c_str(), nullptr));
        ASSERT_TRUE(re);
        EXPECT_FALSE(regexSearch(re.get(), as.c_str(), nullptr, nullptr));
    }
    {
        // A look-ahead chain as long as the pattern allows nests deeper than
        // the matcher goes.
        std::string chain;
        // Grows the chain to the largest even length within the limit.
        while (chain.size() + 2 <= static_cast<size_t>(kRegexMaxPatternLength))
            chain += "a+";
        RegexHandle re(regexCompile(chain.c_str(), nullptr));
        ASSERT_TRUE(re);
        EXPECT_FALSE(regexMatch(re.get(), as.c_str()));
        EXPECT_FALSE(regexSearch(re.get(), as.c_str(), nullptr, nullptr));
    }
    {
        // A (still long) chain within the limits matches.
        std::string chain;
        for (int i = 0; i < 200; ++i)
            chain += "a+";
        RegexHandle re(regexCompile(chain.c_str(), nullptr));
        ASSERT_TRUE(re);
        // With the look-ahead, each "a+" but the last stops after one 'a', so the last one takes
        // the remaining 201.
        EXPECT_TRUE(regexMatch(re.get(), std::string(400, 'a').c_str()));
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The budget covers the four blocks above, not the long ordinary texts that follow.
    EXPECT_LT(seconds, 10.0);

    // Ordinary long texts stay well inside the limit.
    const std::string longText(200000, 'a');
    RegexHandle star(regexCompile("a*", nullptr));
    EXPECT_TRUE(regexMatch(star.get(), longText.c_str()));
    RegexHandle last(regexCompile("\\.([^.]+)$", nullptr));
    const std::string path = std::string(100000, 'd') + ".png";
    EXPECT_TRUE(regexSearch(last.get(), path.c_str(), nullptr, nullptr));
}

TEST(Regex, HandleReleasesThePattern) {
    RegexHandle re(regexCompile("(a)", nullptr));
    ASSERT_TRUE(re);
    EXPECT_TRUE(regexMatch(re.get(), "a"));
    re.reset(regexCompile("b", nullptr));
    EXPECT_TRUE(regexMatch(re.get(), "b"));
    // reset() with no argument leaves an empty handle, which tests false.
    re.reset();
    EXPECT_FALSE(re);
}

} // namespace
