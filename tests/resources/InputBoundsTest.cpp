// Every reader of outside bytes in the resources refuses what is over its
// stated bounds and accepts what is at them: the structure-bomb table (the
// benchmark input_bounds_bench prints the time and memory of each case).
// Also the faults those bounds mend, one case each.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "support/InputBombs.h"

namespace {

TEST(InputBounds, EachReaderAcceptsItsBoundsAndRefusesOneMore) {
    dbg::ScopedSink quiet{[](const std::string&) {}};
    for (const bombs::Bomb& bomb : bombs::resourceBombs()) {
        SCOPED_TRACE(bomb.name);
        const bombs::Bytes input = bomb.make();
        ASSERT_FALSE(input.empty());
        EXPECT_EQ(bomb.load(input), bomb.loads);
    }
}

// A progressive file keeps every coefficient of the picture while it
// decodes; those buffers count against the picture cap beside the picture.
TEST(InputBounds, ProgressiveJpegBuffersCountAgainstThePictureCap) {
    std::vector<std::string> log;
    dbg::ScopedSink sink{[&](const std::string& line) { log.push_back(line); }};
    EXPECT_FALSE(bombs::loadJPEG(bombs::progressiveJPEGClaiming(11264, 11264)));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Backing store not supported") != std::string::npos;
    }));
}

// Each scan is a pass over every block, however few bytes it takes: a scan
// that repeats a pass is refused (the library decodes it with a warning),
// as is a file of more scans than the cap (see "jpeg most scans").
TEST(InputBounds, JpegScansThatWouldOnlyCostTimeAreRefused) {
    std::vector<std::string> log;
    dbg::ScopedSink sink{[&](const std::string& line) { log.push_back(line); }};
    EXPECT_TRUE(bombs::loadJPEG(bombs::flatProgressiveJPEG()));
    EXPECT_FALSE(bombs::loadJPEG(bombs::progressiveJPEGRepeatingItsLastScan()));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("libjpeg error: Inconsistent progression"), std::string::npos)
        << log.back();
    EXPECT_FALSE(bombs::loadJPEG(bombs::progressiveJPEGWithScans(10000)));
    EXPECT_EQ(log.back(), "libjpeg error: more than 100 scans");
}

// A sheet of many valid frames is refused from its count, before any frame
// is built.
TEST(InputBounds, SheetWithMoreFramesThanTheCapIsRefused) {
    std::vector<std::string> log;
    dbg::ScopedSink sink{[&](const std::string& line) { log.push_back(line); }};
    EXPECT_FALSE(bombs::loadSheet(bombs::sheet(engine::SpriteSheet::kMaxFrames + 1, 1, 1)));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("4097 frames"), std::string::npos) << log.back();
}

} // namespace
