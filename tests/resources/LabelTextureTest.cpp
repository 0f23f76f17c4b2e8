// Labels over the real font, texture cache and renderer: the text becomes a
// texture under the label's URI and shows in a rendered frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/ActorAssets.h"
#include "engine/Game.h"
#include "engine/SpawnInfo.h"
#include "engine/TextFormat.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Window.h"
#include "resources/CachedActorAssets.h"
#include "resources/Files.h"
#include "resources/Image.h"
#include "resources/Meshes.h"
#include "resources/Renderer.h"
#include "resources/TextRenderer.h"
#include "resources/TextureInstance.h"
#include "resources/Textures.h"
#include "support/GLTestContext.h"

namespace {

namespace fs = std::filesystem;
using engine::Label;
using engine::TextFormat;
using engine::Textures;
using engine::URI;
using V2 = Vector2<float>;

// A 128 x 64 frame cleared to opaque black; the bundled face as
// "font://HelveticaNeue"; the real caches as the actors' asset source; a
// game whose window camera shows world units as pixels, centred on the
// middle of the frame.
class LabelOnScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        std::string pattern = (fs::temp_directory_path() / "zv-label-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root + "/fonts");
        fs::copy_file(ZV_DEFAULT_FONT_SOURCE, m_root + "/fonts/HelveticaNeue");
        std::ofstream(m_root + "/manifest.json")
            << R"({"schemes":[{"scheme":"font","path":"fonts","mode":"r","verify":false}]})";
        engine::Files::get().setResourceFolder(m_root);
        engine::Files::get().loadManifest("manifest.json");

        m_previousAssets = engine::setActorAssets(&engine::CachedActorAssets::get());
        game = std::make_unique<engine::Game>();
        game->created();
        game->clear_color_on = true;
        game->clear_color = Color<float>(0, 0, 0, 1);
        game->scene_camera = nullptr;
        auto* camera = new engine::OrthographicCamera();
        game->getWindow()->spawn(camera);
        camera->viewport_size = V2(128, 64);
        camera->world_size = V2(128, 64);
        camera->clipping_planes = V2(-10, 10);
        game->window_camera = camera;
    }
    void TearDown() override {
        game.reset(); // labels let go of their entries while the source is installed
        engine::setActorAssets(m_previousAssets);
        Textures::get().destroyDead();
        engine::Meshes::get().destroyAll();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    Label* spawnLabel(const std::string& text, const TextFormat& format) {
        auto* label = new Label();
        game->getWindow()->spawn(label, engine::SpawnInfo());
        label->format(format);
        label->text(text);
        return label;
    }

    test::GLTestContext gl{128, 64};
    engine::Renderer renderer;
    std::unique_ptr<engine::Game> game;

private:
    std::string m_root;
    engine::ActorAssets* m_previousAssets = nullptr;
};

// The alpha of image pixel (x, y) and of its eight neighbours all equal `a`.
bool uniformAround(const engine::Image& image, int x, int y, int a) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= image.getSize().x || py >= image.getSize().y)
                return false;
            const size_t at = (size_t(py) * size_t(image.getSize().x) + size_t(px)) * 4 + 3;
            if (image.getData()[at] != a) return false;
        }
    return true;
}

TEST_F(LabelOnScreen, TextShowsInARenderedFrame) {
    const TextFormat format(URI("font://HelveticaNeue"), 40, Color<float>(1, 1, 1, 1));
    Label* label = spawnLabel("HI", format);
    engine::Image expected;
    ASSERT_TRUE(engine::renderText(expected, "HI", format));
    ASSERT_EQ(label->size.x, float(expected.getSize().x));
    ASSERT_EQ(label->size.y, float(expected.getSize().y));

    renderer.render(*game);
    // The quad covers size pixels centred on the frame's middle, one texel
    // per pixel (possibly half a pixel off: only pixels whose neighbours
    // agree are compared).
    const int left = 64 - expected.getSize().x / 2;
    const int bottom = 32 - expected.getSize().y / 2;
    int white = 0, black = 0;
    for (int y = 0; y < expected.getSize().y; ++y)
        for (int x = 0; x < expected.getSize().x; ++x) {
            const test::GLTestContext::Pixel p = gl.readPixel(left + x, bottom + y);
            if (uniformAround(expected, x, y, 255)) {
                ++white;
                EXPECT_TRUE(test::near(p, 255, 255, 255, 255)) << x << ", " << y;
            } else if (uniformAround(expected, x, y, 0)) {
                ++black;
                EXPECT_TRUE(test::near(p, 0, 0, 0, 255)) << x << ", " << y;
            }
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(black, 100);
    // Outside the label: the clear colour.
    EXPECT_TRUE(test::near(gl.readPixel(2, 2), 0, 0, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(125, 61), 0, 0, 0, 255));
}

TEST_F(LabelOnScreen, TextureIsCachedUnderTheLabelsURIUntilDestroy) {
    Label* label = spawnLabel("Score 10", TextFormat());
    const URI uri = label->textureURI();
    EXPECT_EQ(uri.m_scheme, "label");
    ASSERT_TRUE(Textures::get().isCached(uri));
    const auto* instance = dynamic_cast<const engine::TextureInstance*>(label->getTexture());
    ASSERT_NE(instance, nullptr);
    const engine::Texture& texture = *instance->getTexture();
    EXPECT_EQ(texture.getURI(), uri);
    EXPECT_EQ(texture.getOptions().format, engine::Texture::Format_RGBA);
    EXPECT_FALSE(texture.getOptions().mipmaps);
    EXPECT_EQ(float(texture.getSize().x), label->size.x);
    EXPECT_EQ(float(texture.getSize().y), label->size.y);

    label->text("Score 11"); // remade under the same URI
    EXPECT_TRUE(Textures::get().isCached(uri));
    EXPECT_NE(label->getTexture(), nullptr);
    label->destroy();
    EXPECT_FALSE(Textures::get().isCached(uri));
}

TEST_F(LabelOnScreen, LabelDeletedWithoutDestroyFreesItsURI) {
    auto* label = new Label(); // made by a script, never spawned
    label->text("Lost");
    const URI uri = label->textureURI();
    ASSERT_TRUE(Textures::get().isCached(uri));
    delete label;
    EXPECT_FALSE(Textures::get().isCached(uri));
}

TEST_F(LabelOnScreen, UnknownFontLeavesTheLabelEmpty) {
    TextFormat format;
    format.font(URI("font://Missing"));
    Label* label = spawnLabel("Hello", format);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->size.x, 0.0f);
    EXPECT_EQ(label->size.y, 0.0f);
    EXPECT_FALSE(Textures::get().isCached(label->textureURI()));
}

} // namespace
