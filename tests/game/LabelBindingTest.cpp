// What scripts reach through Label and Window: the label renders its text
// again exactly when a script changes the text or writes a format (with the
// style copied at that moment), and window callbacks call only functions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "engine/TextFormat.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Window.h"
#include "script/BindClass.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"
#include "support/EngineModuleTest.h"
#include "support/FakeActorAssets.h"

namespace {

// One request to render a label's text.
struct Render {
    std::string text;
    engine::TextFormat format;
};

// Records every text render; a text is 10 pixels per byte wide and
// text_size high (no texture is made).
class RecordingAssets : public test::FakeActorAssets {
public:
    std::unique_ptr<engine::ActorTexture> createTextTexture(const engine::URI&,
                                                            const std::string& text,
                                                            const engine::TextFormat& format,
                                                            Vector2<float>& size) override {
        renders.push_back({text, format});
        size = Vector2<float>(10.0f * static_cast<float>(text.size()), format.text_size());
        return nullptr;
    }
    std::vector<Render> renders;
};

class LabelBindingTest : public test::EngineModuleTest {
protected:
    RecordingAssets assets;
};

TEST_F(LabelBindingTest, TextRendersAgainOnlyWhenItChanges) {
    ASSERT_EQ(run("label = Label() label.text = 'Hi' label.text = 'Hi'"), "");
    ASSERT_EQ(assets.renders.size(), 1u);
    EXPECT_EQ(assets.renders[0].text, "Hi");
    const engine::Label* label = global<engine::Label>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size, Vector2<float>(20.0f, 14.0f));

    ASSERT_EQ(run("label.text = 'Bye'"), "");
    ASSERT_EQ(assets.renders.size(), 2u);
    EXPECT_EQ(assets.renders[1].text, "Bye");

    // The empty text renders nothing and leaves no size.
    ASSERT_EQ(run("label.text = ''"), "");
    EXPECT_EQ(assets.renders.size(), 2u);
    EXPECT_EQ(label->size, Vector2<float>(0.0f, 0.0f));
}

TEST_F(LabelBindingTest, FormatWriteCopiesTheStyleAndAlwaysRendersAgain) {
    ASSERT_EQ(run("label = Label() label.text = 'Go'\n"
                  "style = TextFormat('font://Other', 30, colorf(1, 0, 0, 1))\n"
                  "style.outline_size = 2\n"
                  "label.format = style\n"
                  "style.text_size = 8"),
              "");
    ASSERT_EQ(assets.renders.size(), 2u);
    const engine::TextFormat& rendered = assets.renders[1].format;
    EXPECT_EQ(rendered.font().getURI(), "font://Other");
    EXPECT_EQ(rendered.text_size(), 30.0f);
    EXPECT_EQ(rendered.text_color(), Color<float>(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(rendered.has_outline());
    const engine::Label* label = global<engine::Label>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->format().text_size(), 30.0f) << "a later change of the script's style";
    EXPECT_EQ(label->size, Vector2<float>(20.0f, 30.0f));

    // Writing the label's own style back renders again, unchanged.
    ASSERT_EQ(run("label.format = label.format"), "");
    ASSERT_EQ(assets.renders.size(), 3u);
    EXPECT_EQ(assets.renders[2].format.text_size(), 30.0f);

    // A refused write through the read-only format renders nothing.
    EXPECT_NE(run("label.format.text_size = 10"), "");
    EXPECT_EQ(assets.renders.size(), 3u);
}

TEST_F(LabelBindingTest, CallbacksCallOnlyFunctionsWithTheWindow) {
    std::vector<std::string> log;
    dbg::ScopedSink sink([&log](const std::string& line) { log.push_back(line); });
    ASSERT_EQ(run("window = Button()\n"
                  "calls = 0\n"
                  "window.on_press = 5\n"
                  "window.on_release = {}\n"
                  "window.on_hover = 'text'\n"
                  "window.on_enter = function(w) calls = calls + 1 seen = w end"),
              "");
    engine::Window* window = global<engine::Window>("window");
    ASSERT_NE(window, nullptr);
    window->onPress();
    window->onRelease();
    window->onHover();
    window->onExit();
    window->onEnter();
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(run("assert(calls == 1, 'calls ' .. calls)\n"
                  "assert(rawequal(seen, window), 'called with the window')\n"
                  "assert(window.on_press == 5 and type(window.on_release) == 'table')"),
              "");
}

} // namespace
