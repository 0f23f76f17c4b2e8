#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/Manifest.h"

namespace {

using engine::Files;

// Collects each debug-log line while alive. The vector is declared before the sink, so it is built
// before the sink's lambda can push into it and destroyed only after the sink is gone.
struct LogCapture {
    std::vector<std::string> lines;
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};

    bool contains(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// The third element carries an unknown "extra" member, which is read past. The second element has
// no "verify" member and so comes out false.
TEST(Manifest, ReadsEntriesInFileOrder) {
    Files::Manifest manifest;
    ASSERT_TRUE(manifest.parse(R"({"schemes": [
        {"scheme": "tex", "path": "textures", "mode": "r", "verify": false},
        {"scheme": "save", "path": "/var/x", "mode": "rw"},
        {"scheme": "lua", "path": "../scripts", "mode": "r", "verify": true, "extra": [1]}
    ]})"));
    ASSERT_EQ(manifest.entries.size(), 3u);
    EXPECT_EQ(manifest.entries[0].scheme, "tex");
    EXPECT_EQ(manifest.entries[0].path, "textures");
    EXPECT_EQ(manifest.entries[0].mode, "r");
    EXPECT_FALSE(manifest.entries[0].verify);
    EXPECT_EQ(manifest.entries[1].scheme, "save");
    EXPECT_EQ(manifest.entries[1].path, "/var/x");
    EXPECT_EQ(manifest.entries[1].mode, "rw");
    EXPECT_FALSE(manifest.entries[1].verify);
    EXPECT_EQ(manifest.entries[2].scheme, "lua");
    EXPECT_EQ(manifest.entries[2].path, "../scripts");
    EXPECT_TRUE(manifest.entries[2].verify);
}

TEST(Manifest, VerifyFollowsTheLenientBooleanRule) {
    // Each pair is a suffix spliced after "mode" in a one-entry document, with the verify value it
    // must give. The empty suffix means the member is missing. Null, false, any zero (including
    // -0.0), the empty string, the empty array and the empty object count as false; every other
    // value counts as true, even the string "false".
    const std::pair<const char*, bool> cases[] = {
        {"", false}, // missing
        {R"(, "verify": null)", false},
        {R"(, "verify": true)", true},
        {R"(, "verify": false)", false},
        {R"(, "verify": 1)", true},
        {R"(, "verify": -3)", true},
        {R"(, "verify": 0)", false},
        {R"(, "verify": 18446744073709551615)", true},
        {R"(, "verify": 0.0)", false},
        {R"(, "verify": -0.0)", false},
        {R"(, "verify": 0.25)", true},
        {R"(, "verify": 1e300)", true},
        {R"(, "verify": "")", false},
        {R"(, "verify": "no")", true}, // any non-empty string
        {R"(, "verify": "false")", true},
        {R"(, "verify": [])", false},
        {R"(, "verify": [0])", true},
        {R"(, "verify": {})", false},
        {R"(, "verify": {"a": 0})", true},
    };
    for (const auto& [member, expected] : cases) {
        const std::string text =
            std::string(R"({"schemes": [{"scheme": "s", "path": "p", "mode": "r")") + member +
            "}]}";
        Files::Manifest manifest;
        ASSERT_TRUE(manifest.parse(text)) << text;
        ASSERT_EQ(manifest.entries.size(), 1u) << text;
        EXPECT_EQ(manifest.entries[0].verify, expected) << text;
    }
}

TEST(Manifest, DocumentsWithoutUsableEntriesFail) {
    // Covers empty or broken JSON, a top level that is not an object, a missing or non-array
    // "schemes" member, and an array none of whose elements is a usable entry.
    const char* cases[] = {
        "",
        "   ",
        "not json",
        "{",
        R"({"schemes": [)",
        "[1, 2]",
        R"("schemes")",
        "42",
        "true",
        "null",
        "{}",
        R"({"other": [{"scheme": "s", "path": "p", "mode": "r"}]})",
        R"({"schemes": []})",
        R"({"schemes": null})",
        R"({"schemes": {}})",
        R"({"schemes": {"scheme": "s", "path": "p", "mode": "r"}})",
        R"({"schemes": "s"})",
        R"({"schemes": 7})",
        R"({"schemes": [1, "x", null, [], true]})",
        R"({"schemes": [{"scheme": "s"}, {"path": "p", "mode": "r"}]})",
    };
    for (const char* text : cases) {
        LogCapture log;
        Files::Manifest manifest;
        // Seeds a stale entry, so the empty check below proves that a failed parse clears earlier
        // entries rather than leaving them.
        manifest.entries.push_back({"stale", "p", "r", false});
        EXPECT_FALSE(manifest.parse(text)) << text;
        EXPECT_TRUE(manifest.entries.empty()) << text;
    }
}

TEST(Manifest, MalformedEntriesAreSkippedAndTheRestRead) {
    const char* bad[] = {
        "1",
        "null",
        R"("tex")",
        R"([{"scheme": "a", "path": "p", "mode": "r"}])",
        R"({"path": "p", "mode": "r"})",
        R"({"scheme": "a", "mode": "r"})",
        R"({"scheme": "a", "path": "p"})",
        R"({"scheme": 3, "path": "p", "mode": "r"})",
        R"({"scheme": "a", "path": ["p"], "mode": "r"})",
        R"({"scheme": "a", "path": "p", "mode": null})",
        R"({"scheme": "a", "path": "p", "mode": true})",
        R"({"scheme": "a", "path": {"x": 1}, "mode": "r"})",
        R"({"scheme": "a", "path": "ok\u0000/../../etc", "mode": "r"})",
        R"({"scheme": "a\u0000b", "path": "p", "mode": "r"})",
    };
    for (const char* element : bad) {
        const std::string text = std::string(R"({"schemes": [)") + element +
                                 R"(, {"scheme": "good", "path": "g", "mode": "rw"}]})";
        LogCapture log;
        Files::Manifest manifest;
        ASSERT_TRUE(manifest.parse(text)) << text;
        ASSERT_EQ(manifest.entries.size(), 1u) << text;
        EXPECT_EQ(manifest.entries[0].scheme, "good") << text;
        EXPECT_EQ(manifest.entries[0].mode, "rw") << text;
        // The bad element sits at index 0 of the array, so the skip message names entry 0.
        EXPECT_TRUE(log.contains("Files::Manifest::parse - skipping scheme entry 0")) << text;
    }
}

// Both line comments and block comments are accepted around the JSON.
TEST(Manifest, CommentsAreAllowed) {
    Files::Manifest manifest;
    ASSERT_TRUE(manifest.parse("// scheme table\n"
                               "{\"schemes\": [ /* textures */\n"
                               "  {\"scheme\": \"tex\", \"path\": \"t\", \"mode\": \"r\"}]}"));
    ASSERT_EQ(manifest.entries.size(), 1u);
    EXPECT_EQ(manifest.entries[0].scheme, "tex");
}

TEST(Manifest, StringsAreReadAsUtf8Bytes) {
    Files::Manifest manifest;
    ASSERT_TRUE(manifest.parse(
        R"({"schemes": [{"scheme": "caf\u00e9", "path": "d\u00e9j\u00e0", "mode": "r"}]})"));
    ASSERT_EQ(manifest.entries.size(), 1u);
    EXPECT_EQ(manifest.entries[0].scheme, "caf\xc3\xa9");
    EXPECT_EQ(manifest.entries[0].path, "d\xc3\xa9j\xc3\xa0");
}

TEST(Manifest, DeepNestingFailsWithoutExhaustingTheStack) {
    // 200000 unclosed brackets at the top level, then 100000 nested inside an otherwise valid
    // entry. Both must fail cleanly rather than overflow the stack.
    const std::string arrays(200000, '[');
    const std::string inEntry = R"({"schemes": [{"scheme": "s", "path": "p", "mode": "r", "x": )" +
                                std::string(100000, '[');
    for (const std::string& text : {arrays, inEntry}) {
        LogCapture log;
        Files::Manifest manifest;
        EXPECT_FALSE(manifest.parse(text));
        EXPECT_TRUE(manifest.entries.empty());
    }
}

TEST(Manifest, ReparsingReplacesTheEntries) {
    Files::Manifest manifest;
    ASSERT_TRUE(manifest.parse(R"({"schemes": [{"scheme": "a", "path": "p", "mode": "r"},
                                               {"scheme": "b", "path": "q", "mode": "r"}]})"));
    // The second parse drops both earlier entries instead of appending. Mode "wr" is accepted as
    // given.
    ASSERT_TRUE(manifest.parse(R"({"schemes": [{"scheme": "c", "path": "r", "mode": "wr"}]})"));
    ASSERT_EQ(manifest.entries.size(), 1u);
    EXPECT_EQ(manifest.entries[0].scheme, "c");
}

} // namespace
