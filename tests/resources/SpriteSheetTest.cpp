// Reading and validating sprite sheets from JSON text (no GL, no files).

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/SpriteSheet.h"

namespace {

using engine::SpriteSheet;

// Every failure message starts with this prefix, and errors() filters the log by it. Skip notices
// such as "animated texture json: frame 0 ..." lack the "error: " part, so they are never counted
// as errors.
const std::string kError = "animated texture json error: ";

// The fixture captures every log line written while a test runs into m_log. Tests can then check
// exactly which messages a parse produced.
class SheetText : public testing::Test {
protected:
    std::shared_ptr<const SpriteSheet> parse(const std::string& text) {
        // Passes an explicit pointer and length rather than relying on a terminator, so empty text
        // arrives as size 0.
        return SpriteSheet::parse(text.data(), text.size());
    }
    // The log lines that report a validation or parse failure.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        // The prefix test uses compare(0, n, prefix). A line shorter than the prefix compares
        // unequal and is left out, and matching lines keep their log order.
        for (const std::string& line : m_log)
            if (line.compare(0, kError.size(), kError) == 0) found.push_back(line);
        return found;
    }
    // Exact whole-line match, used for the skip notices that errors() ignores.
    bool logged(const std::string& line) const {
        for (const std::string& entry : m_log)
            if (entry == line) return true;
        return false;
    }

    // Declared before m_sink, so it is constructed first and destroyed last. The vector therefore
    // exists for as long as the sink's lambda can push into it through this.
    std::vector<std::string> m_log;
    // Lines accumulate across every parse in one test, so loops that check several cases must
    // clear m_log between them.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_log.push_back(line); }};
};

// A valid sheet; the comment checks that comments are allowed.
const char* const kWalkSheet = R"({
  // three frames side by side in the lower half
  "frames": [
    {"name": "a", "offset": {"x": 0, "y": 0}, "size": {"x": 0.25, "y": 0.5}},
    {"name": "b", "offset": {"x": 0.25, "y": 0}, "size": {"x": 0.25, "y": 0.5}},
    {"name": "c", "offset": {"x": 0.5, "y": 0.5}, "size": {"x": 0.5, "y": 0.5}}
  ],
  "animations": [
    {"name": "walk", "key_frames": [
      {"frame": "c", "duration": 0.1}, {"frame": "a", "duration": 0.2}, {"frame": "b", "duration": 0.1}]},
    {"name": "jump", "loops": false, "key_frames": [{"frame": "b", "duration": -1}]}
  ]
})";

// Frame indices follow the order of the "frames" array. Key frame "c" resolves to index 2, "a" to
// 0 and "b" to 1, whatever position the key frame itself has.
TEST_F(SheetText, ValidSheetKeepsFramesAndResolvesKeyFrames) {
    const auto sheet = parse(kWalkSheet);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(errors().empty());

    ASSERT_EQ(sheet->frames.size(), 3u);
    EXPECT_EQ(sheet->frames[2].name, "c");
    EXPECT_FLOAT_EQ(sheet->frames[1].offset.x, 0.25f);
    EXPECT_FLOAT_EQ(sheet->frames[2].offset.y, 0.5f);
    EXPECT_FLOAT_EQ(sheet->frames[0].size.x, 0.25f);

    ASSERT_EQ(sheet->animations.size(), 2u);
    const SpriteSheet::Animation& walk = sheet->animations[0];
    EXPECT_EQ(walk.name, "walk");
    // The "walk" animation has no "loops" member, so loops is expected to default to true.
    EXPECT_TRUE(walk.loops);
    ASSERT_EQ(walk.key_frames.size(), 3u);
    // Key frames point at the frames they name, not at their own position.
    EXPECT_EQ(walk.key_frames[0].frame, 2);
    EXPECT_EQ(walk.key_frames[1].frame, 0);
    EXPECT_EQ(walk.key_frames[2].frame, 1);
    EXPECT_EQ(walk.key_frames[0].name, "c");
    EXPECT_FLOAT_EQ(walk.key_frames[1].duration, 0.2f);

    // Durations are not validated; "loops" false is kept.
    const SpriteSheet::Animation& jump = sheet->animations[1];
    EXPECT_FALSE(jump.loops);
    EXPECT_FLOAT_EQ(jump.key_frames[0].duration, -1.0f);
}

TEST_F(SheetText, FrameMatrixMapsTextureCoordinatesIntoTheFrame) {
    const auto sheet = parse(kWalkSheet);
    ASSERT_TRUE(sheet);
    // Each axis maps as offset + size * t. For this frame, t = 0 gives 0.5 + 0.5 * 0 = 0.5 and t =
    // 1 gives 0.5 + 0.5 * 1 = 1.0, so the unit square lands on the frame's upper-right quarter.
    const auto& matrix = sheet->frames[2].matrix; // offset (0.5, 0.5), size (0.5, 0.5)
    const Vector2<float> lowerLeft = matrix * Vector2<float>(0, 0);
    const Vector2<float> upperRight = matrix * Vector2<float>(1, 1);
    EXPECT_FLOAT_EQ(lowerLeft.x, 0.5f);
    EXPECT_FLOAT_EQ(lowerLeft.y, 0.5f);
    EXPECT_FLOAT_EQ(upperRight.x, 1.0f);
    EXPECT_FLOAT_EQ(upperRight.y, 1.0f);
    // Translation (offset, 1) times scale (size, 1).
    EXPECT_FLOAT_EQ(matrix.m[11], 1.0f);
    EXPECT_FLOAT_EQ(matrix.m[10], 1.0f);
    EXPECT_FLOAT_EQ(matrix.m[15], 1.0f);
}

// Members of another type keep their defaults; numbers also take booleans.
struct MemberCase {
    const char* label;
    const char* frame;     // the frame object
    const char* animation; // members of the animation besides "name" and "key_frames"
    const char* duration;  // the key frame's "duration" value
    // Expected frames[0].offset.x and frames[0].size.y after parsing.
    float offsetX, sizeY;
    bool loops;
    // Expected key frame duration, read from the duration text.
    float expectedDuration;
};

TEST_F(SheetText, MembersOfAnotherTypeKeepTheirDefaults) {
    // Worked cases: true and false read as 1.0 and 0.0. 1e300 and -1e300 are clamped to FLT_MAX
    // and -FLT_MAX, and 1e39 also exceeds FLT_MAX (about 3.4e38), so the duration becomes FLT_MAX.
    // Only a literal false turns loops off; 0 and "false" leave the default true.
    const MemberCase cases[] = {
        {"numbers as given", R"({"name":"f","offset":{"x":0.5},"size":{"y":2}})", "", "0.5", 0.5f,
         2.0f, true, 0.5f},
        {"booleans count as 0 and 1", R"({"name":"f","offset":{"x":true},"size":{"y":false}})",
         R"("loops": true,)", "true", 1.0f, 0.0f, true, 1.0f},
        {"strings are not numbers", R"({"name":"f","offset":{"x":"1"},"size":{"y":"2"}})", "",
         R"("3")", 0.0f, 0.0f, true, 0.0f},
        {"offset that is not an object", R"({"name":"f","offset":[1,2],"size":5})", "", "null",
         0.0f, 0.0f, true, 0.0f},
        {"loops as the number 0 still loops", R"({"name":"f"})", R"("loops": 0,)", "1", 0.0f, 0.0f,
         true, 1.0f},
        {"loops as a string still loops", R"({"name":"f"})", R"("loops": "false",)", "1", 0.0f,
         0.0f, true, 1.0f},
        {"loops false stops", R"({"name":"f"})", R"("loops": false,)", "1", 0.0f, 0.0f, false,
         1.0f},
        {"numbers beyond float are limited",
         R"({"name":"f","offset":{"x":1e300},"size":{"y":-1e300}})", "", "1e39", FLT_MAX, -FLT_MAX,
         true, FLT_MAX},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.label);
        // For "numbers as given" this builds
        // {"frames":[{"name":"f",...}],"animations":[{"name":"a","key_frames":[{"frame":"f","duration":0.5}]}]}.
        // Non-empty animation text ends in a comma so it slots in before "key_frames".
        const std::string text = std::string(R"({"frames":[)") + c.frame +
                                 R"(],"animations":[{"name":"a",)" + c.animation +
                                 R"("key_frames":[{"frame":"f","duration":)" + c.duration + "}]}]}";
        const auto sheet = parse(text);
        // Streaming the assembled text into the failure message shows which input broke.
        ASSERT_TRUE(sheet) << text;
        // Exact comparisons are used because every expected value, including the FLT_MAX limits,
        // is exactly representable.
        EXPECT_EQ(sheet->frames[0].offset.x, c.offsetX);
        EXPECT_EQ(sheet->frames[0].size.y, c.sizeY);
        EXPECT_EQ(sheet->animations[0].loops, c.loops);
        EXPECT_EQ(sheet->animations[0].key_frames[0].duration, c.expectedDuration);
    }
}

// Each bad sheet fails with exactly one message: the first failure found.
struct BadSheet {
    const char* label;
    std::string text;
    std::string message;
};

TEST_F(SheetText, BadSheetsFailWithTheirFirstMessage) {
    // goodFrames is a member fragment spliced in after "{". goodAnimation is a complete object
    // whose single key frame names frame "a".
    const std::string goodFrames = R"("frames":[{"name":"a"},{"name":"b"}])";
    const std::string goodAnimation = R"({"name":"run","key_frames":[{"frame":"a"}]})";
    // The expected messages fix the check order: parse, frames present, frame names, duplicate
    // frames, animations present, animation names, duplicate animations, key frames present, key
    // frame names, frame lookup. An array root reaches the frames check instead of failing to
    // parse, and an empty frames list fails even with a valid animation.
    const std::vector<BadSheet> cases = {
        {"not JSON", "{\"frames\": [", kError + "parsing failed!"},
        {"empty text", "", kError + "parsing failed!"},
        {"root is an array", "[1, 2]", kError + "at least one frame must exist!"},
        {"frames is an object", R"({"frames": {"name": "a"}})",
         kError + "at least one frame must exist!"},
        {"frames is empty", R"({"frames": [], "animations": [)" + goodAnimation + "]}",
         kError + "at least one frame must exist!"},
        {"frame name is a number", R"({"frames": [{"name": 7}]})",
         kError + "frame name cannot be an empty string!"},
        {"null frame counts as an empty object", R"({"frames": [null]})",
         kError + "frame name cannot be an empty string!"},
        {"duplicate frame before missing animations", R"({"frames": [{"name":"x"},{"name":"x"}]})",
         kError + "duplicate frame 'x' found!"},
        {"no animations", "{" + goodFrames + "}", kError + "at least one animation must exist!"},
        {"animations only of skipped elements", "{" + goodFrames + R"(, "animations": [1, "x"]})",
         kError + "at least one animation must exist!"},
        {"animation name missing",
         "{" + goodFrames + R"(, "animations": [{"key_frames":[{"frame":"a"}]}]})",
         kError + "animation name cannot be an empty string!"},
        {"duplicate animation",
         "{" + goodFrames + ", \"animations\": [" + goodAnimation + "," + goodAnimation + "]}",
         kError + "duplicate animation 'run' found!"},
        {"animation without key frames", "{" + goodFrames + R"(, "animations": [{"name":"idle"}]})",
         kError + "animation 'idle' must have at least one keyframe!"},
        {"key frames not an array",
         "{" + goodFrames + R"(, "animations": [{"name":"idle","key_frames":{"frame":"a"}}]})",
         kError + "animation 'idle' must have at least one keyframe!"},
        {"key frame without frame",
         "{" + goodFrames + R"(, "animations": [{"name":"idle","key_frames":[{"duration":1}]}]})",
         kError + "keyframe frame cannot be an empty string!"},
        {"key frame naming a missing frame",
         "{" + goodFrames +
             R"(, "animations": [{"name":"idle","key_frames":[{"frame":"a"},{"frame":"zz"}]}]})",
         kError + "keyframe frame 'zz' does not exist in frame list!"},
        {"later animation is checked too",
         "{" + goodFrames + ", \"animations\": [" + goodAnimation + R"(, {"name":""}]})",
         kError + "animation name cannot be an empty string!"},
        {"names with format characters are printed as text",
         R"({"frames": [{"name":"%s%n"},{"name":"%s%n"}]})",
         kError + "duplicate frame '%s%n' found!"},
    };
    for (const BadSheet& c : cases) {
        SCOPED_TRACE(c.label);
        // One fixture serves the whole loop, so the previous case's message would otherwise still
        // sit in the log.
        m_log.clear();
        // A failed parse returns an empty pointer.
        EXPECT_FALSE(parse(c.text));
        // Comparing the whole list proves that exactly one error line was logged, not merely that
        // the expected one appeared.
        EXPECT_EQ(errors(), std::vector<std::string>{c.message});
    }
}

// Skipped elements still count toward the indices in the notices. Frames 0 and 2 are skipped while
// frame 1 is kept, and the sheet stays valid.
TEST_F(SheetText, ElementsThatAreNotObjectsAreSkippedWithALogLine) {
    const auto sheet = parse(R"({"frames": [5, {"name": "a"}, [1]],
        "animations": ["x", {"name": "run", "key_frames": [true, {"frame": "a"}]}]})");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frames.size(), 1u);
    EXPECT_EQ(sheet->animations.size(), 1u);
    EXPECT_EQ(sheet->animations[0].key_frames.size(), 1u);
    // These lines lack the "error: " part of kError, so they appear in m_log but not in errors().
    EXPECT_TRUE(logged("animated texture json: frame 0 is not an object, skipped"));
    EXPECT_TRUE(logged("animated texture json: frame 2 is not an object, skipped"));
    EXPECT_TRUE(logged("animated texture json: animation 0 is not an object, skipped"));
    EXPECT_TRUE(logged("animated texture json: key frame 0 is not an object, skipped"));
}

TEST_F(SheetText, DeepNestingFailsToParseWithoutThrowing) {
    // 100000 opening brackets followed by as many closing ones is well formed. It must still end
    // in a plain parse failure, with no exception escaping parse.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(parse(deep));
    EXPECT_EQ(errors(), std::vector<std::string>{kError + "parsing failed!"});
}

TEST_F(SheetText, NullTextIsAParseFailure) {
    // A null pointer with zero length must report the same parse failure as empty text.
    EXPECT_FALSE(SpriteSheet::parse(nullptr, 0));
    EXPECT_EQ(errors(), std::vector<std::string>{kError + "parsing failed!"});
}

} // namespace
