// The game host program itself (the executable `make run` starts), run on
// the example bundle under SDL's offscreen driver for a few frames with a
// screenshot of the last one: the bundle's sprites are in the picture,
// textured and tinted, at the places the playfield script puts them. Also
// the arguments it refuses.
//
// The window is 480 x 640 pixels over the playfield's 300 x 400 world, so
// a world point (x, y) is pixel ((x + 150) * 1.6, (y + 200) * 1.6) counted
// from the bottom left, and a ball (40 units) is 64 pixels across. In the
// first frames the balls have moved less than a pixel from their starts.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/Image.h"

extern char** environ;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// Runs the host with `args`; its exit status, or -1 when it did not exit normally.
int runHost(const std::vector<std::string>& args) {
    std::vector<std::string> all{ZV_HOST_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, ZV_HOST_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Rgb {
    int r, g, b;
};

class HostProgramTest : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(shot); }

    // Reads the screenshot into `picture` (bottom row first).
    bool loadShot() {
        std::ifstream in(shot, std::ios::binary);
        const engine::Bytes bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        return picture.loadPNG(bytes);
    }
    // Whether the pixel of the world point (x, y), moved by (dx, dy) pixels,
    // is `c` within the renderer's rounding.
    testing::AssertionResult shows(float x, float y, const Rgb& c, int dx = 0, int dy = 0) const {
        const int px = static_cast<int>((x + 150.0f) * 1.6f) + dx;
        const int py = static_cast<int>((y + 200.0f) * 1.6f) + dy;
        const uint8_t* p = picture.getData() + (static_cast<size_t>(py) * kWidth + px) * 3;
        auto near = [](int a, int b) { return a - b <= 4 && b - a <= 4; };
        if (near(p[0], c.r) && near(p[1], c.g) && near(p[2], c.b))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is " << int(p[0])
                                           << "," << int(p[1]) << "," << int(p[2]) << ", expected "
                                           << c.r << "," << c.g << "," << c.b;
    }

    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("zorvex-host-" + std::to_string(getpid()) + ".png"))
                                 .string();
    engine::Image picture;
};

TEST_F(HostProgramTest, ExampleBundleDrawsItsSpritesInTheScreenshot) {
    ASSERT_EQ(runHost({ZV_EXAMPLE_BUNDLE, "--frames", "3", "--screenshot", shot}), 0);
    ASSERT_TRUE(loadShot());
    ASSERT_EQ(picture.getSize(), Vector2<int>(kWidth, kHeight));
    ASSERT_EQ(picture.getBitsPerPixel(), 24u);

    const Rgb background{15, 18, 41};
    EXPECT_TRUE(shows(-100, 150, {255, 89, 77}));  // red
    EXPECT_TRUE(shows(-110, -100, {89, 229, 114})); // green
    EXPECT_TRUE(shows(60, -60, {255, 204, 63}));    // gold
    EXPECT_TRUE(shows(0, 0, {165, 114, 255}));      // violet
    EXPECT_TRUE(shows(-120, -170, {76, 216, 255})); // cyan, in the window tree
    EXPECT_TRUE(shows(-100, 150, background, -26, -26)) << "corner of the red quad";
    EXPECT_TRUE(shows(0, 100, background));
}

TEST_F(HostProgramTest, RefusesArgumentsItDoesNotUnderstand) {
    const std::vector<std::vector<std::string>> refused = {
        {"--frames", "0"},
        {"--frames", "3x"},
        {"--seconds", "-1"},
        {"--screenshot", "out.png"}, // no end to the run
        {"--screenshot"},
        {"--colour"},
        {ZV_EXAMPLE_BUNDLE, ZV_EXAMPLE_BUNDLE},
    };
    for (const auto& args : refused)
        EXPECT_EQ(runHost(args), 2) << testing::PrintToString(args);
    EXPECT_EQ(runHost({"/nonexistent", "--frames", "1"}), 1) << "a folder without a manifest";
}

} // namespace
