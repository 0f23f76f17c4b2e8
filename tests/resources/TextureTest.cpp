// Textures on a real headless GL context (with non-power-of-two support):
// upload and formats, binding, and the texture cache over picture files in a
// temporary resource folder.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/Files.h"
#include "resources/GLExtensions.h"
#include "resources/Image.h"
#include "resources/Texture.h"
#include "resources/TextureInstance.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"
#include "support/ImageWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::Image;
using engine::Texture;
using engine::TextureInstance;
using engine::Textures;
using engine::URI;

// Makes an image of the given size and depth, copying at most the image's byte count from
// bottomFirst; an empty vector leaves the data as resize made it.
Image imageOf(int width, int height, uint32_t bitsPerPixel,
              const std::vector<uint8_t>& bottomFirst) {
    Image image;
    if (image.resize(Vector2<int>(width, height), bitsPerPixel) && !bottomFirst.empty())
        std::memcpy(image.getData(), bottomFirst.data(),
                    std::min(bottomFirst.size(), size_t(width) * height * bitsPerPixel / 8));
    return image;
}

// Reads an integer parameter of whatever texture is bound to GL_TEXTURE_2D on the active unit; the
// value is 0 if the query writes nothing.
GLint texParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Top row red, green, blue; bottom row white, black, yellow; all opaque.
const std::vector<uint8_t> kPicture = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                       255, 255, 255, 255, 0, 0,   0, 255, 255, 255, 0,   255};

// A GL context, a fresh resource folder with a manifest declaring the
// read-only scheme "tex" over <folder>/textures, and a log capture. Files are
// written first, then publish() applies the manifest (read-only listings are
// taken then).
class TextureFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer, and it
        // gives each run its own folder.
        std::string pattern = (fs::temp_directory_path() / "zv-textures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root + "/textures");
        ASSERT_TRUE(test::writeFile(
            m_root + "/manifest.json",
            bytes(
                R"({"schemes":[{"scheme":"tex","path":"textures","mode":"r","verify":false}]})")));
    }
    // Cached textures are dropped before the folder goes; remove_all's error is ignored, so
    // cleanup never fails a test.
    void TearDown() override {
        Textures::get().destroyDead();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    static std::vector<uint8_t> bytes(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    void writeTexture(const std::string& name, const std::vector<uint8_t>& content) {
        ASSERT_TRUE(test::writeFile(m_root + "/textures/" + name, content));
    }
    void publish() {
        engine::Files::get().setResourceFolder(m_root);
        engine::Files::get().loadManifest("manifest.json");
    }
    // Matches whole log lines only, not parts of lines.
    bool logged(const std::string& line) const {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }
    // Returns m_log.size() when the line is absent, so a missing line orders after every logged
    // one.
    size_t indexOf(const std::string& line) const {
        return size_t(std::find(m_log.begin(), m_log.end(), line) - m_log.begin());
    }

    test::GLTestContext m_gl;
    std::string m_root;
    std::vector<std::string> m_log;
    // Declared after m_log, so the sink is built after the vector and destroyed before it; no line
    // can be pushed into a destroyed vector.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_log.push_back(line); }};
};

TEST_F(TextureFiles, ContextHasNonPowerOfTwoSupport) {
    EXPECT_TRUE(engine::isNonPowerOfTwoSupported());
}

// The 4-channel PNG loads as RGBA, keeps its 3 x 2 size in memory and needs no scale matrix. Its
// first stored row is red, green, blue, and that row appears at the top of the frame (y 48), with
// the second row below (y 16).
TEST_F(TextureFiles, PngTextureIsUploadedAndDrawsItsPixels) {
    writeTexture("pic.png", test::encodePNG(3, 2, 4, kPicture));
    publish();
    auto instance = Textures::get().getTexture(URI("tex://pic"));
    ASSERT_TRUE(instance);
    const Texture& texture = *instance->getTexture();
    EXPECT_EQ(texture.getURI().getURI(), "tex://pic");
    EXPECT_EQ(texture.getSize().x, 3);
    EXPECT_EQ(texture.getSize().y, 2);
    EXPECT_EQ(texture.getMemorySize().x, 3);
    EXPECT_EQ(texture.getMemorySize().y, 2);
    EXPECT_EQ(texture.getOptions().format, Texture::Format_RGBA);
    EXPECT_TRUE(texture.getTextureMatrix() == Matrix4<float>::createIdentity());
    EXPECT_TRUE(logged("loaded texture: tex://pic"));

    instance->filter(Texture::Filter_Nearest);
    instance->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(10, 48), 255, 0, 0, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 48), 0, 255, 0, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(53, 48), 0, 0, 255, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(10, 16), 255, 255, 255, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 16), 0, 0, 0, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(53, 16), 255, 255, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct FormatCase {
    uint32_t bitsPerPixel;
    // An int rather than Texture::Format, so cases can pass values outside the enumeration.
    int requested; // a Texture::Format value, or one outside the enumeration
    bool uploads;
    Texture::Format stored;
    const char* message; // the log line, or null for none
};

// Auto picks the format from the depth: 32 gives RGBA, 24 RGB, 16 GrayAlpha and 8 Gray. An
// explicit format must fit the depth, and 8 bits accepts Alpha as well as Gray. Any other depth
// under Auto fails as unlocatable, and a value outside the enumeration fails with its number in
// the message.
TEST_F(TextureFiles, FormatFollowsTheImageDepth) {
    const std::string mismatch = "texture: image format does not match texture format!";
    const std::string autolocate = "texture: unable to autolocate texture format!";
    const FormatCase cases[] = {
        {32, Texture::Format_Auto, true, Texture::Format_RGBA, nullptr},
        {24, Texture::Format_Auto, true, Texture::Format_RGB, nullptr},
        {16, Texture::Format_Auto, true, Texture::Format_GrayAlpha, nullptr},
        {8, Texture::Format_Auto, true, Texture::Format_Gray, nullptr},
        {8, Texture::Format_Alpha, true, Texture::Format_Alpha, nullptr},
        {8, Texture::Format_Gray, true, Texture::Format_Gray, nullptr},
        {32, Texture::Format_RGBA, true, Texture::Format_RGBA, nullptr},
        {8, Texture::Format_RGB, false, Texture::Format_RGB, mismatch.c_str()},
        {32, Texture::Format_Gray, false, Texture::Format_Gray, mismatch.c_str()},
        {24, Texture::Format_GrayAlpha, false, Texture::Format_GrayAlpha, mismatch.c_str()},
        {40, Texture::Format_Auto, false, Texture::Format_Auto, autolocate.c_str()},
        {1, Texture::Format_Auto, false, Texture::Format_Auto, autolocate.c_str()},
        {8, 7, false, Texture::Format(7), "texture: unknown texture format 7!"},
        {8, -1, false, Texture::Format(-1), "texture: unknown texture format -1!"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, format " << c.requested);
        m_log.clear();
        const Image image = imageOf(8, 2, c.bitsPerPixel, {});
        // resize accepts even 40 and 1 bits here, so every failure below comes from the texture,
        // not the image.
        ASSERT_TRUE(image.getData());
        Texture texture(URI("tex://f"), Texture::Options(Texture::Format(c.requested)));
        EXPECT_EQ(texture.upload(image), c.uploads);
        // After a failed upload the options keep the requested format, and a failed Auto stays
        // Auto.
        EXPECT_EQ(texture.getOptions().format, c.stored);
        std::vector<std::string> expected;
        if (c.message) expected.push_back(c.message);
        EXPECT_EQ(m_log, expected);
        // A refused upload leaves the memory size at zero.
        if (!c.uploads) {
            EXPECT_EQ(texture.getMemorySize().x, 0);
        }
    }
}

// An image with no data fails the upload without writing any log line.
TEST_F(TextureFiles, EmptyImageFailsSilently) {
    Texture texture;
    EXPECT_FALSE(texture.upload(Image()));
    EXPECT_TRUE(m_log.empty());
}

// Each format reaches GL as its own layout: a one-texel texture drawn in
// white shows the texel as that layout reads it.
TEST_F(TextureFiles, FormatsDrawAsTheirGLLayouts) {
    const struct {
        const char* label;
        uint32_t bitsPerPixel;
        Texture::Format format;
        std::vector<uint8_t> texel;
        int r, g, b, a;
    } cases[] = {
        {"grey", 8, Texture::Format_Auto, {100}, 100, 100, 100, 255},
        // Under GL_COMBINE an alpha texture's colour is black: only its alpha
        // modulates the incoming colour.
        {"alpha", 8, Texture::Format_Alpha, {100}, 0, 0, 0, 100},
        {"grey and alpha", 16, Texture::Format_Auto, {60, 200}, 60, 60, 60, 200},
        {"rgb", 24, Texture::Format_Auto, {10, 20, 30}, 10, 20, 30, 255},
        {"rgba", 32, Texture::Format_Auto, {10, 20, 30, 40}, 10, 20, 30, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The format travels in the options, so the same single 8-bit texel reads as grey or as
        // alpha.
        auto texture = std::make_shared<Texture>(URI(), Texture::Options(c.format));
        ASSERT_TRUE(texture->upload(imageOf(1, 1, c.bitsPerPixel, c.texel)));
        TextureInstance instance(texture);
        glClear(GL_COLOR_BUFFER_BIT);
        instance.bind();
        test::drawFullQuad();
        // Grey fills r, g and b with alpha 255; grey and alpha does the same with its second byte
        // as alpha; RGB gets alpha 255; RGBA passes all four through.
        EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), c.r, c.g, c.b, c.a));
    }
}

TEST_F(TextureFiles, OddRowWidthsUploadWithoutPadding) {
    // 3 x 2 RGB rows are 9 bytes: they only come out right with unpack alignment 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::vector<uint8_t> bottomFirst = {1,  2,  3,  4,  5,  6,  7,  8,  9,
                                              10, 11, 12, 13, 14, 15, 16, 17, 18};
    Texture texture;
    ASSERT_TRUE(texture.upload(imageOf(3, 2, 24, bottomFirst)));
    std::vector<uint8_t> back(bottomFirst.size());
    glBindTexture(GL_TEXTURE_2D, texture.getGLName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    // All 18 bytes return in order, so no row was shifted by padding.
    EXPECT_EQ(back, bottomFirst);
}

TEST_F(TextureFiles, GLErrorDuringUploadFailsIt) {
    Texture texture(URI("tex://broken"), Texture::Options());
    // A name first bound to another target cannot be bound as a 2-D texture.
    glBindTexture(GL_TEXTURE_1D, texture.getGLName());
    // Unbinding leaves the name typed as a 1-D texture, so upload's 2-D bind raises an error.
    glBindTexture(GL_TEXTURE_1D, 0);
    // Upload reports the error as false, logs it with its code, leaves no error pending and keeps
    // the memory size at zero.
    EXPECT_FALSE(texture.upload(imageOf(2, 2, 32, {})));
    EXPECT_TRUE(logged("texture: upload failed with GL error 0x0502!"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(texture.getMemorySize().x, 0);
}

TEST_F(TextureFiles, EarlierGLErrorsDoNotFailAnUpload) {
    // The error is still pending when upload starts, yet upload succeeds, so it does not blame
    // errors raised before it.
    glEnable(0x7FFF); // GL_INVALID_ENUM, left pending
    Texture texture;
    EXPECT_TRUE(texture.upload(imageOf(2, 2, 32, {})));
}

// Leaving the scope destroys the texture, which deletes its GL name and logs the unload with its
// URI.
TEST_F(TextureFiles, DestroyedTextureDeletesItsGLNameAndLogs) {
    uint32_t name = 0;
    {
        Texture texture(URI("tex://gone"), Texture::Options());
        ASSERT_TRUE(texture.upload(imageOf(1, 1, 32, {})));
        name = texture.getGLName();
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(logged("unloaded texture: tex://gone"));
}

// Two requests give two instances that share one texture loaded once. Wrap and filter belong to
// each instance, with clamp-to-edge and linear as defaults, and each bind writes that instance's
// modes onto the shared GL texture.
TEST_F(TextureFiles, InstancesShareTheTextureButKeepTheirOwnModes) {
    writeTexture("pic.png", test::encodePNG(3, 2, 4, kPicture));
    publish();
    auto first = Textures::get().getTexture(URI("tex://pic"));
    auto second = Textures::get().getTexture(URI("tex://pic"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "loaded texture: tex://pic"), 1);

    first->wrap(Texture::Wrap_Repeat);
    first->filter(Texture::Filter_Nearest);
    EXPECT_EQ(second->wrap(), Texture::Wrap_ClampToEdge);
    EXPECT_EQ(second->filter(), Texture::Filter_Linear);

    first->bind();
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    second->bind();
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

// Wrap 9 and filter -3 are outside their ranges; bind uses clamp-to-edge and linear instead and
// raises no GL error.
TEST_F(TextureFiles, ModesOutsideTheirRangesBindAsTheDefaults) {
    auto texture = std::make_shared<Texture>();
    ASSERT_TRUE(texture->upload(imageOf(1, 1, 32, {})));
    TextureInstance instance(texture);
    instance.wrap(Texture::Wrap(9));
    instance.filter(Texture::Filter(-3));
    instance.bind();
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The scale goes onto unit 0's texture matrix, then unit 1 is made active. Afterwards the active
// unit is 0, 2-D texturing is on, the env mode is GL_COMBINE, the matrix mode is left at
// GL_TEXTURE, and the matrix is the identity, so bind loads the texture's matrix instead of
// multiplying onto what was there.
TEST_F(TextureFiles, BindSetsTheTextureStateAndLeavesTheTextureMatrixMode) {
    auto texture = std::make_shared<Texture>();
    ASSERT_TRUE(texture->upload(imageOf(1, 1, 32, {})));
    glMatrixMode(GL_TEXTURE);
    glScalef(3, 3, 3);
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE1);
    TextureInstance(texture).bind();

    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_TEXTURE);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(GLuint(value), texture->getGLName());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_COMBINE);
    float matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    const Matrix4<float> identity = Matrix4<float>::createIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], identity.m[i]) << i;
}

TEST_F(TextureFiles, TextureIsModulatedByTheIncomingColour) {
    auto texture = std::make_shared<Texture>();
    ASSERT_TRUE(texture->upload(imageOf(1, 1, 32, {200, 100, 255, 255})));
    TextureInstance(texture).bind();
    const float vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const float coords[] = {0, 0, 1, 0, 1, 1, 0, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glColor4f(0.5f, 1.0f, 0.0f, 1.0f);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Texel 200, 100, 255 times colour 0.5, 1, 0 gives 100, 100, 0 with alpha 255.
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 100, 100, 0, 255));
}

// With no texture, neither bind nor bindTexture changes anything: 2-D texturing stays off and the
// matrix mode keeps its default.
TEST_F(TextureFiles, InstanceWithoutATextureBindsNothing) {
    TextureInstance instance(nullptr);
    instance.bind();
    instance.bindTexture();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// The URI has no extension. With both files present the red PNG is drawn, not the blue JPEG; with
// only a JPEG it loads as RGB and keeps the extension-free URI.
TEST_F(TextureFiles, PngIsPreferredOverJpg) {
    writeTexture("both.png", test::encodePNG(1, 1, 3, {255, 0, 0}));
    writeTexture("both.jpg", test::encodeJPEG(1, 1, 3, {0, 0, 255}));
    writeTexture("only.jpg",
                 test::encodeJPEG(2, 2, 3, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255}));
    publish();

    auto both = Textures::get().getTexture(URI("tex://both"));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->getTexture()->getURI().getURI(), "tex://both");
    both->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 255, 0, 0, 255));

    auto only = Textures::get().getTexture(URI("tex://only"));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->getTexture()->getURI().getURI(), "tex://only");
    EXPECT_EQ(only->getTexture()->getSize().x, 2);
    EXPECT_EQ(only->getTexture()->getOptions().format, Texture::Format_RGB);
    only->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 0, 0, 255, 255));
}

// The undecodable PNG fails the request without falling back to the JPEG, since nothing reports a
// load. The texture made for it is destroyed, so both the unload and the failure are logged, and
// nothing is cached.
TEST_F(TextureFiles, UndecodablePngFailsWithoutTryingJpgAndIsTriedAgainLater) {
    writeTexture("pic.png", bytes("not a picture"));
    writeTexture("pic.jpg", test::encodeJPEG(1, 1, 3, {0, 0, 255}));
    publish();

    EXPECT_FALSE(Textures::get().getTexture(URI("tex://pic")));
    EXPECT_FALSE(Textures::get().isCached(URI("tex://pic")));
    EXPECT_TRUE(logged("unloaded texture: tex://pic"));
    EXPECT_TRUE(logged("failed to load texture: tex://pic"));
    EXPECT_FALSE(logged("loaded texture: tex://pic"));

    // The listed file is repaired: the next request loads it.
    writeTexture("pic.png", test::encodePNG(1, 1, 3, {0, 255, 0}));
    // The failure was not cached and the file was already listed, so the same URI loads the
    // repaired file.
    auto instance = Textures::get().getTexture(URI("tex://pic"));
    ASSERT_TRUE(instance);
    instance->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 0, 255, 0, 255));
}

// A writeable scheme: a ".png" that is not there falls through to the
// ".jpg", and a request for a missing texture makes no folder.
TEST_F(TextureFiles, WriteableSchemeTriesEachExtensionAndMakesNothing) {
    // Replaces the manifest before publish, so only the read-write scheme "saved" exists in this
    // test.
    ASSERT_TRUE(test::writeFile(
        m_root + "/manifest.json",
        bytes(R"({"schemes":[{"scheme":"saved","path":"saved","mode":"rw","verify":false}]})")));
    fs::create_directories(m_root + "/saved");
    ASSERT_TRUE(test::writeFile(m_root + "/saved/pic.jpg", test::encodeJPEG(1, 1, 3, {0, 0, 255})));
    publish();

    auto instance = Textures::get().getTexture(URI("saved://pic"));
    ASSERT_TRUE(instance);
    instance->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 0, 0, 255, 255));

    // A missing nested path fails and logs, but the lookup creates no folder and no PNG file.
    EXPECT_FALSE(Textures::get().getTexture(URI("saved://new/folder/pic")));
    EXPECT_TRUE(logged("failed to load texture: saved://new/folder/pic"));
    EXPECT_FALSE(fs::exists(m_root + "/saved/new"));
    EXPECT_FALSE(fs::exists(m_root + "/saved/pic.png"));
}

// Missing files, unknown schemes and an empty path each log one failure line; an empty URI and one
// without a scheme fail without logging. None of them is cached.
TEST_F(TextureFiles, MissingTexturesFailAndAreNotCached) {
    publish();
    const struct {
        const char* uri;
        const char* message; // null: nothing logged
    } cases[] = {
        {"tex://absent", "failed to load texture: tex://absent"},
        {"nosuch://pic", "failed to load texture: nosuch://pic"},
        {"tex://", "failed to load texture: tex://"},
        {"", nullptr},
        {"no scheme at all", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        m_log.clear();
        EXPECT_FALSE(Textures::get().getTexture(URI(c.uri)));
        EXPECT_FALSE(Textures::get().isCached(URI(c.uri)));
        std::vector<std::string> expected;
        if (c.message) expected.push_back(c.message);
        EXPECT_EQ(m_log, expected);
    }
}

// The requested Gray format is ignored: the built-in white is a 2 x 2 RGBA texture, and a second
// request returns the same texture.
TEST_F(TextureFiles, BuiltinWhiteIsATwoByTwoWhiteRgbaTexture) {
    auto first =
        Textures::get().getTexture(URI("builtin://white"), Texture::Options(Texture::Format_Gray));
    auto second = Textures::get().getTexture(URI("builtin://white"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    const Texture& texture = *first->getTexture();
    EXPECT_EQ(texture.getURI().getURI(), "builtin://white");
    EXPECT_EQ(texture.getSize().x, 2);
    EXPECT_EQ(texture.getSize().y, 2);
    EXPECT_EQ(texture.getMemorySize().x, 2);
    EXPECT_EQ(texture.getOptions().format, Texture::Format_RGBA);
    EXPECT_TRUE(logged("loaded texture: builtin://white"));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    first->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(5, 60), 255, 255, 255, 255));
}

// precache holds no instance, so destroyDead drops that texture at once, while the held one
// survives until its last instance is reset.
TEST_F(TextureFiles, DestroyDeadKeepsShownTexturesAndDropsUnusedOnes) {
    writeTexture("kept.png", test::encodePNG(1, 1, 1, {7}));
    writeTexture("dropped.png", test::encodePNG(1, 1, 1, {8}));
    publish();
    auto kept = Textures::get().getTexture(URI("tex://kept"));
    Textures::get().precache(URI("tex://dropped"));
    ASSERT_TRUE(kept);
    ASSERT_TRUE(Textures::get().isCached(URI("tex://dropped")));

    Textures::get().destroyDead();
    EXPECT_TRUE(Textures::get().isCached(URI("tex://kept")));
    EXPECT_FALSE(Textures::get().isCached(URI("tex://dropped")));
    EXPECT_TRUE(logged("unloaded texture: tex://dropped"));
    EXPECT_FALSE(logged("unloaded texture: tex://kept"));

    kept.reset();
    Textures::get().destroyDead();
    EXPECT_FALSE(Textures::get().isCached(URI("tex://kept")));
    EXPECT_TRUE(logged("unloaded texture: tex://kept"));
}

// destroyTexture only removes the cache entry; the held instance keeps its texture and GL name
// alive, a new request loads a separate texture, and the unload is logged once the last holder
// lets go.
TEST_F(TextureFiles, DestroyTextureLeavesInstancesTheirTexture) {
    writeTexture("pic.png", test::encodePNG(1, 1, 1, {7}));
    publish();
    auto before = Textures::get().getTexture(URI("tex://pic"));
    ASSERT_TRUE(before);
    Textures::get().destroyTexture(URI("tex://pic"));
    EXPECT_FALSE(Textures::get().isCached(URI("tex://pic")));
    EXPECT_FALSE(logged("unloaded texture: tex://pic"));
    EXPECT_TRUE(glIsTexture(before->getTexture()->getGLName()));

    auto after = Textures::get().getTexture(URI("tex://pic"));
    ASSERT_TRUE(after);
    EXPECT_NE(after->getTexture(), before->getTexture());
    before.reset();
    EXPECT_TRUE(logged("unloaded texture: tex://pic"));
}

// Only the first load's options count: the second precache and the later Alpha request neither
// reload nor change the Gray format that Auto chose.
TEST_F(TextureFiles, PrecacheLoadsOnceAndOptionsCountOnlyTheFirstTime) {
    writeTexture("grey.png", test::encodePNG(1, 1, 1, {7}));
    publish();
    Textures::get().precache(URI("tex://grey"));
    Textures::get().precache(URI("tex://grey"), Texture::Options(Texture::Format_RGB));
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "loaded texture: tex://grey"), 1);
    auto instance =
        Textures::get().getTexture(URI("tex://grey"), Texture::Options(Texture::Format_Alpha));
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->getTexture()->getOptions().format, Texture::Format_Gray);
}

// The refused RGB request is not cached, so a later request with a fitting format (Alpha, which 8
// bits allows) loads the same file.
TEST_F(TextureFiles, RequestedFormatThatDoesNotFitFailsTheRequest) {
    writeTexture("grey.png", test::encodePNG(1, 1, 1, {7}));
    publish();
    EXPECT_FALSE(
        Textures::get().getTexture(URI("tex://grey"), Texture::Options(Texture::Format_RGB)));
    EXPECT_FALSE(Textures::get().isCached(URI("tex://grey")));
    EXPECT_TRUE(logged("texture: image format does not match texture format!"));
    EXPECT_TRUE(logged("failed to load texture: tex://grey"));
    EXPECT_TRUE(
        Textures::get().getTexture(URI("tex://grey"), Texture::Options(Texture::Format_Alpha)));
}

// A new URI is uploaded and cached, giving a plain instance with the default modes. A second
// create under the same URI is refused and logged, and the cache keeps the first 2 x 1 texture.
TEST_F(TextureFiles, CreateTextureCachesANewUriAndRefusesAnExistingOne) {
    auto created = Textures::get().createTexture(URI("label://a"), imageOf(2, 1, 32, {}),
                                                 Texture::Options(Texture::Format_RGBA));
    ASSERT_TRUE(created);
    EXPECT_FALSE(engine::kindCast<engine::AnimatedTextureInstance>(
        static_cast<engine::class_base*>(created.get())));
    EXPECT_TRUE(Textures::get().isCached(URI("label://a")));
    EXPECT_EQ(created->wrap(), Texture::Wrap_ClampToEdge);
    EXPECT_EQ(created->filter(), Texture::Filter_Linear);

    EXPECT_FALSE(Textures::get().createTexture(URI("label://a"), imageOf(4, 4, 32, {}),
                                               Texture::Options(Texture::Format_RGBA)));
    EXPECT_TRUE(logged("textures: trying to manually create texture with existing uri, ignoring!"));
    auto again = Textures::get().getTexture(URI("label://a"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getTexture(), created->getTexture());
    EXPECT_EQ(again->getTexture()->getSize().x, 2);
}

// A failed upload (8 bits as RGB) or an empty image caches nothing, so the URI stays free for a
// later create that succeeds.
TEST_F(TextureFiles, CreateTextureThatFailsToUploadCachesNothing) {
    EXPECT_FALSE(Textures::get().createTexture(URI("label://b"), imageOf(1, 1, 8, {}),
                                               Texture::Options(Texture::Format_RGB)));
    EXPECT_FALSE(Textures::get().isCached(URI("label://b")));
    EXPECT_FALSE(Textures::get().createTexture(URI("label://b"), Image()));
    EXPECT_FALSE(Textures::get().isCached(URI("label://b")));
    EXPECT_TRUE(Textures::get().createTexture(URI("label://b"), imageOf(1, 1, 8, {})));
}

// Two half-width frames; the only animation shows the right half.
const char* const kHeroSheet = R"({
  "frames": [{"name": "left", "size": {"x": 0.5, "y": 1}},
             {"name": "right", "offset": {"x": 0.5}, "size": {"x": 0.5, "y": 1}}],
  "animations": [{"name": "blink", "key_frames": [{"frame": "right", "duration": 1}]}]
})";

// A sheet named after the texture turns each request into an animated instance; both share one set
// of animations, and the sheet is loaded and logged before the texture. The current frame is the
// right half, so even the left edge of the frame (x 5) shows the blue texel.
TEST_F(TextureFiles, SheetBesideTheTextureGivesAnimatedInstances) {
    writeTexture("hero.png", test::encodePNG(2, 1, 3, {255, 0, 0, 0, 0, 255}));
    writeTexture("hero.animation", bytes(kHeroSheet));
    publish();
    auto first = Textures::get().getTexture(URI("tex://hero"));
    auto second = Textures::get().getTexture(URI("tex://hero"));
    auto* animated = engine::kindCast<engine::AnimatedTextureInstance>(
        static_cast<engine::class_base*>(first.get()));
    auto* other = engine::kindCast<engine::AnimatedTextureInstance>(
        static_cast<engine::class_base*>(second.get()));
    ASSERT_TRUE(animated && other);
    EXPECT_EQ(animated->getAnimations(), other->getAnimations());
    EXPECT_EQ(animated->getCurrentFrame().name, "right");
    ASSERT_TRUE(logged("loaded texture animation: tex://hero.animation"));
    EXPECT_LT(indexOf("loaded texture animation: tex://hero.animation"),
              indexOf("loaded texture: tex://hero"));

    // bind dispatches to the animated instance: the right half is shown.
    animated->filter(Texture::Filter_Nearest);
    // Calls through the base type to show that bind reaches the animated version.
    static_cast<TextureInstance*>(animated)->bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(5, 32), 0, 0, 255, 255));
}

// A sheet that fails to parse, has no frames or is empty still leaves a plain, cached instance;
// each bad one logs its own error before the load line, and the empty one logs nothing about the
// sheet.
TEST_F(TextureFiles, BadSheetLeavesAPlainCachedTexture) {
    const struct {
        const char* name;
        std::string sheet;
        const char* message; // null: nothing logged about the sheet
    } cases[] = {
        {"broken", "{\"frames\": [", "animated texture json error: parsing failed!"},
        {"frameless", R"({"frames": []})",
         "animated texture json error: at least one frame must exist!"},
        {"empty", "", nullptr},
    };
    // Every file is written before publish, since the read-only scheme lists its files when the
    // manifest loads.
    for (const auto& c : cases)
        writeTexture(std::string(c.name) + ".animation", bytes(c.sheet));
    for (const auto& c : cases)
        writeTexture(std::string(c.name) + ".png", test::encodePNG(1, 1, 1, {9}));
    writeTexture("nosheet.png", test::encodePNG(1, 1, 1, {9}));
    publish();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        const URI uri("tex", c.name);
        auto instance = Textures::get().getTexture(uri);
        ASSERT_TRUE(instance);
        EXPECT_FALSE(engine::kindCast<engine::AnimatedTextureInstance>(
            static_cast<engine::class_base*>(instance.get())));
        EXPECT_TRUE(Textures::get().isCached(uri));
        std::vector<std::string> expected;
        if (c.message) expected.push_back(c.message);
        expected.push_back("loaded texture: " + uri.getURI());
        EXPECT_EQ(m_log, expected);
    }
    m_log.clear();
    // With no sheet file present, only the texture's load line is logged.
    EXPECT_TRUE(Textures::get().getTexture(URI("tex://nosheet")));
    EXPECT_EQ(m_log, std::vector<std::string>{"loaded texture: tex://nosheet"});
}

} // namespace
