// Pictures loaded by the texture cache are decoded straight into the GL
// texture a band of rows at a time: the texels equal the decoded picture
// (bands of several rows, a last band part full, interlaced PNG, JPEG), and
// while a large picture loads the program never asks for a block anywhere
// near the picture's size (the driver's own copy is the only whole one).
//
// Includes support/LargestBlock.h, which replaces this binary's operator new.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/Image.h"
#include "resources/Texture.h"
#include "resources/TextureInstance.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"
#include "support/ImageWriter.h"
#include "support/InputBombs.h"
#include "support/LargestBlock.h"

namespace {

namespace fs = std::filesystem;
using engine::Image;
using engine::Texture;
using engine::Textures;
using engine::URI;

// Pixels that differ from row to row and column to column, top row first.
std::vector<uint8_t> pattern(int width, int height, int channels) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(channels));
    size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[i++] = uint8_t(x * 7 + y * 13 + c * 71 + ((x * y) >> 5));
    return pixels;
}

class TextureStream : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        std::string folder = (fs::temp_directory_path() / "zv-texstream-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_root = folder;
        fs::create_directories(m_root + "/textures");
        const std::string manifest =
            R"({"schemes":[{"scheme":"tex","path":"textures","mode":"r","verify":false}]})";
        ASSERT_TRUE(test::writeFile(m_root + "/manifest.json",
                                    std::vector<uint8_t>(manifest.begin(), manifest.end())));
    }
    void TearDown() override {
        Textures::get().destroyDead();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    void publish(const std::string& name, const std::vector<uint8_t>& file) {
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(test::writeFile(m_root + "/textures/" + name, file));
        engine::Files::get().setResourceFolder(m_root);
        engine::Files::get().loadManifest("manifest.json");
    }

    test::GLTestContext m_gl;
    std::string m_root;
};

// The texels of the bound texture, rows bottom first, `channels` per texel.
std::vector<uint8_t> texels(int width, int height, int channels) {
    std::vector<uint8_t> out(size_t(width) * size_t(height) * size_t(channels));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum format = channels == 1 ? GL_LUMINANCE : channels == 3 ? GL_RGB : GL_RGBA;
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

struct StreamCase {
    const char* name;
    bool jpeg;
    bool variant; // interlaced PNG, progressive JPEG
    int channels;
    int width;
    int height; // several 1 MiB bands, the last part full
};

TEST_F(TextureStream, TexelsEqualTheDecodedPicture) {
    const StreamCase cases[] = {
        {"rgba.png", false, false, 4, 700, 1000},
        {"grey.png", false, false, 1, 1500, 1900},
        {"rgb-adam7.png", false, true, 3, 600, 700},
        {"rgb.jpg", true, false, 3, 900, 800},
        {"grey-progressive.jpg", true, true, 1, 1200, 1000},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> pixels = pattern(c.width, c.height, c.channels);
        const std::vector<uint8_t> file =
            c.jpeg ? test::encodeJPEG(c.width, c.height, c.channels, pixels, 90, c.variant)
                   : test::encodePNG(c.width, c.height, c.channels, pixels, c.variant);
        publish(c.name, file);
        Image decoded;
        ASSERT_TRUE(c.jpeg ? decoded.loadJPEG(file) : decoded.loadPNG(file));

        const std::string stem = std::string(c.name).substr(0, std::string(c.name).find('.'));
        auto instance = Textures::get().getTexture(URI("tex://" + stem));
        ASSERT_TRUE(instance);
        EXPECT_EQ(instance->getTexture()->getSize().x, c.width);
        EXPECT_EQ(instance->getTexture()->getSize().y, c.height);
        glBindTexture(GL_TEXTURE_2D, instance->getTexture()->getGLName());
        const std::vector<uint8_t> got = texels(c.width, c.height, c.channels);
        ASSERT_EQ(got.size(), size_t(c.width) * c.height * c.channels);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), decoded.getData()));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A picture is counted at what the driver keeps of it: four bytes for an RGB
// texel (drivers pad it), as given for the others.
TEST_F(TextureStream, TexturesCountWhatTheDriverKeeps) {
    const std::pair<Texture::Format, uint64_t> formats[] = {
        {Texture::Format_RGBA, 4}, {Texture::Format_RGB, 4},   {Texture::Format_GrayAlpha, 2},
        {Texture::Format_Gray, 1}, {Texture::Format_Alpha, 1},
    };
    const uint32_t depths[] = {32, 24, 16, 8, 8};
    for (size_t i = 0; i < std::size(formats); ++i) {
        const Texture explicitly(URI(), Texture::Options(formats[i].first));
        EXPECT_EQ(explicitly.bytesKept(100, 30, depths[i]), 100u * 30u * formats[i].second) << i;
    }
    EXPECT_EQ(Texture().bytesKept(100, 30, 24), 100u * 30u * 4u);
    EXPECT_EQ(Texture().bytesKept(100, 30, 8), 100u * 30u * 1u);
}

// A picture whose texture would be over the cap is refused from its header,
// though the picture itself is within it (InputBombs.h has those loading
// as images): an RGB PNG or colour JPEG (three bytes a pixel in the
// picture, four in the driver) and an interlaced PNG (decoded whole beside
// the driver's copy).
TEST_F(TextureStream, PicturesOverTheCapAsTexturesAreRefusedFromTheirHeader) {
    const uint32_t side = 16384;
    const uint32_t rgbRows = uint32_t(Image::kMaxBytes / (uint64_t(side) * 4)); // 4096
    struct Case {
        const char* name;
        bombs::Bytes file;
        engine::ImageFileType type;
    } cases[] = {
        {"rgb png", bombs::pngHeaderOnly(side, rgbRows + 1, 2), engine::ImageFileType::PNG},
        {"colour jpeg",
         bombs::jpegClaiming(test::encodeJPEG(16, 16, 3, bombs::Bytes(768, 60), 90), side,
                             uint16_t(rgbRows + 1)),
         engine::ImageFileType::JPEG},
        {"interlaced rgba png", bombs::pngHeaderOnly(8192, 4097, 6, 1), engine::ImageFileType::PNG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        dbg::ScopedSink sink{[&](const std::string& line) { log.push_back(line); }};
        const auto tooLarge = [&] {
            const bool found = std::any_of(log.begin(), log.end(), [](const std::string& line) {
                return line.find("is too large") != std::string::npos;
            });
            log.clear();
            return found;
        };
        Texture texture;
        EXPECT_FALSE(texture.uploadFile(c.file, c.type));
        EXPECT_TRUE(tooLarge());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(TextureStream, LoadingALargePictureNeverAsksForAPictureSizedBlock) {
    constexpr int kSide = 4096;
    struct Large {
        const char* name;
        bool jpeg;
        int channels;
    };
    for (const Large& c : {Large{"large.png", false, 4}, Large{"large.jpg", true, 3}}) {
        SCOPED_TRACE(c.name);
        // A flat picture: a small file for a 48-64 MiB picture.
        const std::vector<uint8_t> pixels(size_t(kSide) * kSide * size_t(c.channels), 90);
        publish(c.name, c.jpeg ? test::encodeJPEG(kSide, kSide, c.channels, pixels, 90)
                               : test::encodePNG(kSide, kSide, c.channels, pixels));
        const size_t pictureBytes = size_t(kSide) * kSide * size_t(c.channels);

        zvtest::startTrackingLargestBlock();
        auto instance = Textures::get().getTexture(URI("tex://large"));
        const size_t largest = zvtest::stopTrackingLargestBlock();
        ASSERT_TRUE(instance);
        EXPECT_EQ(instance->getTexture()->getSize().x, kSide);
        EXPECT_LT(largest, pictureBytes / 16);
        instance.reset();
        Textures::get().destroyDead();
        fs::remove(m_root + "/textures/" + c.name);
    }
}

} // namespace
