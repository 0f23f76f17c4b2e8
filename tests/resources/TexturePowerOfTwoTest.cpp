// Textures on a GL implementation without non-power-of-two support: this
// binary removes the extension from Mesa's list before any context exists
// (the answer is kept per process), so pictures are enlarged to powers of two
// and shown through the texture matrix.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/GLExtensions.h"
#include "resources/Image.h"
#include "resources/Texture.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"

namespace {

// Runs once during static initialization, before any fixture makes a GL context, so Mesa sees the
// override when it builds its extension list; the leading minus withholds the extension, and the
// stored result lets SetUp stop every test if setenv failed.
const bool kExtensionRemoved = [] {
    return setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", 1) == 0;
}();

using engine::Image;
using engine::Texture;
using engine::Textures;
using engine::URI;

// Builds an image of the given size and depth and copies at most the image's own byte count from
// bottomFirst, so a longer vector is cut short; for 3 x 2 at 32 bits the copy stops at 24 bytes,
// and an empty vector or a failed resize copies nothing.
Image imageOf(int width, int height, uint32_t bitsPerPixel,
              const std::vector<uint8_t>& bottomFirst) {
    Image image;
    if (image.resize(Vector2<int>(width, height), bitsPerPixel) && !bottomFirst.empty())
        std::memcpy(image.getData(), bottomFirst.data(),
                    std::min(bottomFirst.size(), size_t(width) * height * bitsPerPixel / 8));
    return image;
}

// Each test first checks that the override took effect, a context exists and the engine reports no
// non-power-of-two support; a failed ASSERT in SetUp skips the test body. TearDown drops cached
// textures that no instance still holds, so one test's textures do not linger into the next.
class PowerOfTwo : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kExtensionRemoved);
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        ASSERT_FALSE(engine::isNonPowerOfTwoSupported());
    }
    void TearDown() override { Textures::get().destroyDead(); }

    test::GLTestContext m_gl;
};

// readFormat is the layout glGetTexImage reads back in, chosen so each texel is bitsPerPixel / 8
// bytes; memoryWidth and memoryHeight are the sizes the texture is expected to occupy in GL.
struct EnlargeCase {
    int width, height;
    uint32_t bitsPerPixel;
    GLenum readFormat;
    int memoryWidth, memoryHeight;
};

TEST_F(PowerOfTwo, PictureIsEnlargedWithZeroedMarginsAndAScaleMatrix) {
    // Each memory side is the smallest power of two not below the picture side: 100 x 30 becomes
    // 128 x 32, 5 x 3 becomes 8 x 4, and 17 x 1 becomes 32 x 1 because 1 is already a power of
    // two.
    const EnlargeCase cases[] = {
        {100, 30, 32, GL_RGBA, 128, 32},
        {5, 3, 24, GL_RGB, 8, 4},
        {3, 3, 16, GL_LUMINANCE_ALPHA, 4, 4},
        {3, 5, 8, GL_LUMINANCE, 4, 8},
        {4, 3, 8, GL_LUMINANCE, 4, 4}, // a margin above only
        {3, 4, 32, GL_RGBA, 4, 4},     // a margin to the right only
        {17, 1, 24, GL_RGB, 32, 1},
    };
    for (const EnlargeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " at " << c.bitsPerPixel);
        const size_t pixelBytes = c.bitsPerPixel / 8;
        std::vector<uint8_t> picture(size_t(c.width) * c.height * pixelBytes);
        // Values cycle through 1 to 250, so any zero inside the picture area means a lost byte,
        // while zero is what the margins must hold.
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = uint8_t(1 + i % 250); // never 0
        Texture texture;
        ASSERT_TRUE(texture.upload(imageOf(c.width, c.height, c.bitsPerPixel, picture)));
        EXPECT_EQ(texture.getSize().x, c.width);
        EXPECT_EQ(texture.getSize().y, c.height);
        EXPECT_EQ(texture.getMemorySize().x, c.memoryWidth);
        EXPECT_EQ(texture.getMemorySize().y, c.memoryHeight);
        // The matrix maps texture coordinates 0..1 onto the picture part only; for 5 x 3 in 8 x 4
        // that is 0.625 across and 0.75 up.
        const Matrix4<float> scale = Matrix4<float>::createScale(
            float(c.width) / float(c.memoryWidth), float(c.height) / float(c.memoryHeight), 1.0f);
        EXPECT_TRUE(texture.getTextureMatrix() == scale);

        glBindTexture(GL_TEXTURE_2D, texture.getGLName());
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, c.memoryWidth);
        EXPECT_EQ(height, c.memoryHeight);
        // The non-zero fill makes any margin byte that glGetTexImage left unwritten count as
        // wrong, since margins must read 0.
        std::vector<uint8_t> stored(size_t(c.memoryWidth) * c.memoryHeight * pixelBytes, 0xAB);
        // With alignment 1, rows such as 5 RGB texels (15 bytes) come back unpadded, matching the
        // tight indexing below.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, c.readFormat, GL_UNSIGNED_BYTE, stored.data());
        size_t wrong = 0;
        for (int y = 0; y < c.memoryHeight; ++y)
            for (int x = 0; x < c.memoryWidth; ++x)
                for (size_t b = 0; b < pixelBytes; ++b) {
                    const uint8_t got = stored[(size_t(y) * c.memoryWidth + x) * pixelBytes + b];
                    // Rows are compared bottom first at the same y, so the picture must sit in the
                    // lower-left corner with the margins to its right and above it.
                    const bool inside = x < c.width && y < c.height;
                    const uint8_t want =
                        inside ? picture[(size_t(y) * c.width + x) * pixelBytes + b] : 0;
                    wrong += got != want;
                }
        EXPECT_EQ(wrong, 0u);
    }
    // Checked once after the loop, so a GL error from any case's reads fails the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// 100 / 128 = 0.78125 and 30 / 32 = 0.9375 are exact in float, so plain equality holds; m[3] is
// off the diagonal and must stay zero.
TEST_F(PowerOfTwo, HundredByThirtyGetsTheDocumentedScale) {
    Texture texture;
    ASSERT_TRUE(texture.upload(imageOf(100, 30, 32, {})));
    EXPECT_EQ(texture.getTextureMatrix().m[0], 0.78125f);
    EXPECT_EQ(texture.getTextureMatrix().m[5], 0.9375f);
    EXPECT_EQ(texture.getTextureMatrix().m[10], 1.0f);
    EXPECT_EQ(texture.getTextureMatrix().m[3], 0.0f);
}

// Sides that are already powers of two, including 1, keep their size in memory and need no
// scaling, so the matrix stays the identity.
TEST_F(PowerOfTwo, PowerOfTwoSidesAreNotEnlarged) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {4, 2}, {1, 8}, {16, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        Texture texture;
        ASSERT_TRUE(texture.upload(imageOf(size[0], size[1], 32, {})));
        EXPECT_EQ(texture.getMemorySize().x, size[0]);
        EXPECT_EQ(texture.getMemorySize().y, size[1]);
        EXPECT_TRUE(texture.getTextureMatrix() == Matrix4<float>::createIdentity());
    }
}

// The 3 x 2 picture is stored 4 wide, and the scale matrix stretches only its three columns over
// the whole quad. Probes at x 10, 32 and 53 fall in thirds of the 64-pixel frame, and the corner
// probes at 63 show blue and yellow rather than the black margin column.
TEST_F(PowerOfTwo, EnlargedTextureDrawsTheWholePictureOnly) {
    // Bottom row white, black, yellow; top row red, green, blue.
    const std::vector<uint8_t> bottomFirst = {255, 255, 255, 255, 0,   0, 0,   255,
                                              255, 255, 0,   255, 255, 0, 0,   255,
                                              0,   255, 0,   255, 0,   0, 255, 255};
    auto instance =
        Textures::get().createTexture(URI("label://pot"), imageOf(3, 2, 32, bottomFirst));
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->getTexture()->getMemorySize().x, 4);
    // Nearest filtering makes each fragment take one texel, so the probes see exact picture
    // colours with no blending.
    instance->filter(Texture::Filter_Nearest);
    instance->bind();
    test::drawFullQuad();
    const struct {
        int x, y, r, g, b;
    } probes[] = {
        {10, 48, 255, 0, 0},     {32, 48, 0, 255, 0},  {53, 48, 0, 0, 255},
        {10, 16, 255, 255, 255}, {32, 16, 0, 0, 0},    {53, 16, 255, 255, 0},
        {63, 63, 0, 0, 255},     {63, 0, 255, 255, 0}, {0, 63, 255, 0, 0},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_TRUE(test::near(m_gl.readPixel(p.x, p.y), p.r, p.g, p.b, 255));
    }
}

// The 3 x 1 strip of red, green and blue is stored 4 wide, giving a texture scale of 0.75. Frame
// offsets and sizes are fractions of the picture, so frame two, from 0.3334 to 0.6667, maps to
// 0.25 to 0.5 of memory, which is exactly the green texel.
TEST_F(PowerOfTwo, AnimatedFrameIsCutFromThePictureNotTheMargin) {
    const std::vector<uint8_t> strip = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    auto texture = std::make_shared<Texture>();
    ASSERT_TRUE(texture->upload(imageOf(3, 1, 32, strip)));
    const std::string text = R"({
      "frames": [{"name": "one", "size": {"x": 0.3333, "y": 1}},
                 {"name": "two", "offset": {"x": 0.3334}, "size": {"x": 0.3333, "y": 1}},
                 {"name": "three", "offset": {"x": 0.6667}, "size": {"x": 0.3333, "y": 1}}],
      "animations": [{"name": "show", "key_frames": [{"frame": "two", "duration": 1},
                                                     {"frame": "three", "duration": 1}]}]})";
    const auto sheet = engine::SpriteSheet::parse(text.data(), text.size());
    ASSERT_TRUE(sheet);
    engine::AnimatedTextureInstance instance(texture, sheet);
    instance.filter(Texture::Filter_Nearest);

    instance.bind();
    float loaded[16];
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    // GL returns the matrix column-major, so loaded[0] is the x scale and loaded[12] the x
    // translation: each is the texture scale times the frame's size or offset.
    EXPECT_FLOAT_EQ(loaded[0], 0.75f * 0.3333f); // texture scale times frame size
    EXPECT_FLOAT_EQ(loaded[12], 0.75f * 0.3334f);
    test::drawFullQuad();
    // Probes near both edges are green, so the whole quad shows frame two only.
    EXPECT_TRUE(test::near(m_gl.readPixel(2, 32), 0, 255, 0, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(61, 32), 0, 255, 0, 255));

    // 1.5 time units passes the one-unit key frame two, so frame three is current; it maps to 0.5
    // to 0.75 of memory, the blue texel, and stops short of the zero margin beyond 0.75.
    instance.update(1.5f);
    instance.bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(2, 32), 0, 0, 255, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(61, 32), 0, 0, 255, 255));
}

} // namespace
