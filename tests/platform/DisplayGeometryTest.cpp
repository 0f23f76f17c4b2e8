// The shell's window and view arithmetic, by table.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/DisplayGeometry.h"

namespace {

using platform::Rect;

// Each row pairs a screen size with the expected view frame, and zero, negative, NaN or infinite
// sizes expect an empty Rect. For example, 1024 x 768 gives width 0.75 × 768 = 576 and x = (1024 −
// 576) / 2 = 224.
TEST(DisplayGeometryTest, FullscreenViewIsThreeQuartersAsWideAsTheScreenIsHigh) {
    struct Case {
        float width, height;
        Rect frame;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1440, 900, {383, 0, 675, 900}}, // 675 / 2 = 337 in integers: not 382.5
        {1024, 768, {224, 0, 576, 768}},
        {1366, 768, {395, 0, 576, 768}},
        {1920, 1080, {555, 0, 810, 1080}},
        {1280, 1024.9f, {256, 0, 768, 1024}}, // height truncated
        {0, 768, {}},
        {1024, -1, {}},
        {nan, 768, {}},
        {1024, std::numeric_limits<float>::infinity(), {}},
    };
    for (const Case& c : cases) {
        const Rect r = platform::fullscreenViewFrame(c.width, c.height);
        EXPECT_EQ(r, c.frame) << c.width << " x " << c.height << " gave (" << r.x << ", " << r.y
                              << ", " << r.width << ", " << r.height << ")";
    }
}

// The window is 480 x 662. For example, a 600 screen leaves 580 after the 20 margin, and the width
// becomes 0.75 × 580 = 435, while x and y stay put.
TEST(DisplayGeometryTest, FitToScreenShrinksTallWindowsOnly) {
    const Rect window{40, 30, 480, 662};
    struct Case {
        float screenHeight;
        Rect fitted;
    };
    const Case cases[] = {
        {900, window}, {662, window},             // taller or equal: unchanged
        {661, {40, 30, 0.75f * 641, 641}},        // one shorter: 20 less than the screen
        {600, {40, 30, 435, 580}},
        {20, window},                             // no room for the margin
        {std::nanf(""), window},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fitToScreenFrame(window, c.screenHeight), c.fitted) << c.screenHeight;
}

// For example, 800 x 640 becomes 480 x 640, three quarters of the height, and 100 x 641 becomes
// 481 x 641 from 0.75 × 641 = 480.75. A height of 0 ends as 1 x 1.
TEST(DisplayGeometryTest, ContentSnapsToTheGameShape) {
    struct Case {
        int width, height, snappedWidth, snappedHeight;
    };
    const Case cases[] = {{480, 640, 480, 640}, {800, 640, 480, 640}, {100, 641, 481, 641},
                          {10, 0, 1, 1}};
    for (const Case& c : cases) {
        // The call changes its arguments in place, so copies keep the row intact for the failure
        // messages.
        int w = c.width, h = c.height;
        platform::snapToContentAspect(w, h);
        EXPECT_EQ(w, c.snappedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.snappedHeight) << c.width << "x" << c.height;
    }
}

} // namespace
