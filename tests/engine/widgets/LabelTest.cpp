// The text label: when it renders its text, the cache entry it owns under
// its own "label" URI, its size, and the entries it must leave alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/RootActor.h"
#include "engine/SpawnInfo.h"
#include "engine/TextFormat.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Window.h"
#include "support/RecordingScriptCaller.h"

namespace {

using engine::Label;
using engine::TextFormat;
using engine::URI;
using V2 = Vector2<float>;

// Keeps the URI it was made under, so shown() can report which cache entry a label is displaying.
class NamedTexture : public engine::ActorTexture {
public:
    explicit NamedTexture(std::string n) : name(std::move(n)) {}
    std::string name;
};

// A texture cache in miniature. Text renders as 10 x size pixels per byte
// by size pixels, except the text "unrenderable"; a text texture is refused
// (null, size still set) when its URI is cached already. Any "tex://" name
// loads.
class TextAssets : public engine::ActorAssets {
public:
    // Installs itself as the global asset source and puts the previous one back in its destructor.
    // LabelTest declares it first, so it is still installed while the root's tree is deleted and
    // labels remove their entries.
    TextAssets() : m_previous(engine::setActorAssets(this)) {}
    ~TextAssets() override { engine::setActorAssets(m_previous); }

    std::unique_ptr<engine::ActorTexture> loadTexture(const URI& uri,
                                                      const engine::TextureOptions&) override {
        // Only "tex" URIs load. Each loaded name also goes into cached, so the label's later
        // destroyTexture calls can be checked against what is really held.
        if (uri.m_scheme != "tex") return nullptr;
        cached.insert(uri.getURI());
        return std::make_unique<NamedTexture>(uri.getURI());
    }
    std::shared_ptr<engine::ActorMesh> loadMesh(const URI&) override { return nullptr; }
    void releaseDynamicMesh(const engine::ActorMesh*) override {}
    std::shared_ptr<engine::DynamicActorMesh>
    createDynamicMesh(const engine::DynamicMeshVertex::VertexType&, int, uint32_t) override {
        return nullptr;
    }
    std::unique_ptr<engine::ActorTexture> createTextTexture(const URI& uri, const std::string& text,
                                                            const TextFormat& format,
                                                            V2& size) override {
        // Every call is recorded, including refused and unrenderable ones, so the tests can count
        // render attempts. For example, "Hello" records the label's URI followed by " Hello".
        renders.push_back(uri.getURI() + " " + text);
        // Zeroed first so that the unrenderable case reports a 0 x 0 size together with its null
        // texture.
        size = V2(0, 0);
        if (text == "unrenderable") return nullptr;
        // Ten pixels per byte by the format's text size. With the default format, "Hello" gives 5
        // * 10 = 50 by 14, as the sizing test expects.
        size = V2(10.0f * float(text.size()), format.text_size());
        // insert reports false when the URI is already cached. The texture is then refused while
        // size keeps the computed value, which is what the test with an entry held by others
        // relies on.
        if (!cached.insert(uri.getURI()).second) return nullptr;
        return std::make_unique<NamedTexture>(uri.getURI());
    }
    // Erasing the entry lets the same URI be created again, so a rebuild works only if the label
    // destroys its entry before rendering.
    void destroyTexture(const URI& uri) override {
        destroyed.push_back(uri.getURI());
        cached.erase(uri.getURI());
    }

    std::set<std::string> cached;
    std::vector<std::string> renders;
    std::vector<std::string> destroyed;

private:
    engine::ActorAssets* m_previous;
};

// Returns an empty string when the label shows no texture or shows one this cache did not make.
std::string shown(const Label& label) {
    const auto* texture = dynamic_cast<const NamedTexture*>(label.getTexture());
    return texture ? texture->name : "";
}

// Exact float comparison is enough here because the cache above only produces whole-number sizes.
bool sameSize(const V2& a, float x, float y) {
    return a.x == x && a.y == y;
}

class LabelTest : public testing::Test {
protected:
    // Runs before any member is destroyed, so labels deleted here still reach the installed asset
    // source.
    ~LabelTest() override { engine::ActorBase::deleteOwnedTree(&root); }

    // A label spawned under a window of the tree.
    Label* spawnLabel() {
        auto* label = new Label;
        window->spawn(label);
        return label;
    }
    // The cache key the label renders under. The name is shown elsewhere to be decimal digits
    // only.
    std::string uriOf(const Label& label) const { return "label://" + label.textureName(); }

    TextAssets assets;
    test::RecordingScriptCaller scripts;
    engine::RootActor root;
    // Initialised after root in member order, so the window is spawned into an already constructed
    // root.
    engine::Window* window = static_cast<engine::Window*>(root.spawn(new engine::Window));
};

// A Label is a kind of Window and exactly a Label, but a plain Window is not a kind of Label.
TEST_F(LabelTest, IsAWindowNamedLabel) {
    Label label;
    EXPECT_STREQ(label.getClassInfo()->name(), "Label");
    EXPECT_TRUE(engine::isKindOf<engine::Window>(&label));
    EXPECT_TRUE(engine::isExactly<Label>(&label));
    EXPECT_FALSE(engine::isKindOf<Label>(window));
}

// A freshly spawned label is 0 x 0. One text call renders once under its own URI, and its size
// follows the render: 5 bytes give 50 x 14.
TEST_F(LabelTest, TextRendersUnderItsOwnURIAndSizesTheLabel) {
    Label* label = spawnLabel();
    EXPECT_TRUE(sameSize(label->size, 0, 0));
    label->text("Hello");
    ASSERT_EQ(assets.renders, std::vector<std::string>{uriOf(*label) + " Hello"});
    EXPECT_EQ(shown(*label), uriOf(*label));
    EXPECT_TRUE(sameSize(label->size, 50, 14));
    EXPECT_EQ(label->text(), "Hello");
}

// Setting identical text is skipped, but the format setter rebuilds even when the format is
// unchanged. "Hi" at size 30 renders 20 x 30. The two rebuilds each destroyed the entry first,
// leaving exactly one.
TEST_F(LabelTest, SameTextDoesNotRenderAgainButAnyFormatDoes) {
    Label* label = spawnLabel();
    label->text("Hi");
    label->text("Hi");
    EXPECT_EQ(assets.renders.size(), 1u);
    label->format(label->format()); // unchanged, still rebuilt
    EXPECT_EQ(assets.renders.size(), 2u);
    TextFormat big;
    big.text_size(30);
    label->format(big);
    EXPECT_EQ(assets.renders.size(), 3u);
    EXPECT_EQ(label->format().text_size(), 30.0f);
    EXPECT_TRUE(sameSize(label->size, 20, 30));
    // Each rebuild dropped the previous entry before making the next.
    EXPECT_EQ(assets.destroyed, (std::vector<std::string>{uriOf(*label), uriOf(*label)}));
    EXPECT_EQ(assets.cached.count(uriOf(*label)), 1u);
}

// Empty text destroys the entry without a render attempt, then clears the texture and resets the
// size to zero.
TEST_F(LabelTest, EmptyTextRemovesTheEntryAndTheSize) {
    Label* label = spawnLabel();
    label->text("Hi");
    label->text("");
    EXPECT_EQ(assets.renders.size(), 1u); // nothing to render
    EXPECT_EQ(assets.destroyed, std::vector<std::string>{uriOf(*label)});
    EXPECT_EQ(assets.cached.count(uriOf(*label)), 0u);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(sameSize(label->size, 0, 0));
}

// The entry made for "Hi" is gone after the failed render, so a rebuild drops the old entry even
// when the new text gives nothing.
TEST_F(LabelTest, TextThatCannotRenderLeavesNoTextureAndNoSize) {
    Label* label = spawnLabel();
    label->text("Hi");
    label->text("unrenderable");
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(sameSize(label->size, 0, 0));
    EXPECT_EQ(assets.cached.count(uriOf(*label)), 0u);
}

// The null source is restored inside the block, so the fixture's destructor still sees its assets.
// The label kept no texture and no size, and the fixture's cache recorded no render.
TEST_F(LabelTest, WithoutAnAssetSourceNothingRenders) {
    Label* label = spawnLabel();
    {
        engine::ActorAssets* previous = engine::setActorAssets(nullptr);
        label->text("Hi");
        engine::setActorAssets(previous);
    }
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(sameSize(label->size, 0, 0));
    EXPECT_TRUE(assets.renders.empty());
}

// An entry the label did not make causes the cache to refuse the render, although the size is
// still reported. That entry survives both the rebuild for "Other" and destroy: destroyed stays
// empty.
TEST_F(LabelTest, URIHeldByOthersShowsNothingButKeepsTheSizeAndTheirEntry) {
    Label* label = spawnLabel();
    assets.cached.insert(uriOf(*label)); // someone else's entry
    label->text("Hello");
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(sameSize(label->size, 50, 14));
    label->text("Other");
    label->destroy();
    EXPECT_TRUE(assets.destroyed.empty());
    EXPECT_EQ(assets.cached.count(uriOf(*label)), 1u);
}

TEST_F(LabelTest, TextureGivenByAScriptIsReplacedButItsEntryStays) {
    Label* label = spawnLabel();
    label->setTexture(URI("tex://button"), engine::TextureOptions());
    ASSERT_EQ(shown(*label), "tex://button");
    label->text("Hi");
    EXPECT_EQ(shown(*label), uriOf(*label));
    EXPECT_TRUE(assets.destroyed.empty());
    // The label's own entry goes, also while it shows a script's texture.
    label->setTexture(URI("tex://other"), engine::TextureOptions());
    label->destroy();
    EXPECT_EQ(assets.destroyed, std::vector<std::string>{uriOf(*label)});
    EXPECT_EQ(assets.cached, (std::set<std::string>{"tex://button", "tex://other"}));
    EXPECT_EQ(label->getTexture(), nullptr);
}

// The entry is removed once at destroy. Deleting the destroyed label later through
// removeDestroyedOwned removes nothing more.
TEST_F(LabelTest, DestroyRemovesTheEntryOnce) {
    Label* label = spawnLabel();
    label->text("Hi");
    const std::string uri = uriOf(*label);
    label->destroy();
    EXPECT_EQ(assets.destroyed, std::vector<std::string>{uri});
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(label->isDestroyed());
    engine::ActorBase::removeDestroyedOwned(&root); // deletes it
    EXPECT_EQ(assets.destroyed, std::vector<std::string>{uri});
}

// Rendering needs only the global asset source, not a spawn. Deleting the label removes its entry,
// and a label that never rendered removes nothing.
TEST_F(LabelTest, DeletingWithoutDestroyRemovesTheEntry) {
    auto* label = new Label;
    label->text("Hi"); // never spawned: a label a script made and dropped
    const std::string uri = uriOf(*label);
    ASSERT_EQ(assets.cached.count(uri), 1u);
    delete label;
    EXPECT_EQ(assets.destroyed, std::vector<std::string>{uri});
    EXPECT_EQ(assets.cached.count(uri), 0u);
    delete new Label; // nothing made: nothing removed
    EXPECT_EQ(assets.destroyed.size(), 1u);
}

// Each of 50 labels is created and freed in turn. The names stay unique even if the same memory is
// handed out again, and each name is stable for its label and matches textureURI.
TEST_F(LabelTest, TextureNamesAreNumbersNeverReusedInTheProcess) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        auto* label = new Label; // freed memory is often handed out again
        const std::string name = label->textureName();
        EXPECT_EQ(name, label->textureName());
        EXPECT_EQ(label->textureURI().getURI(), "label://" + name);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(
            std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }));
        EXPECT_TRUE(names.insert(name).second) << name;
        delete label;
    }
}

// The first label's entry is erased at delete, and the second renders under its own URI, so the
// cache does not refuse it and it shows a texture.
TEST_F(LabelTest, NewLabelRegistersAfterAnOldOneWasDeletedWithItsEntry) {
    auto* first = new Label;
    first->text("Hi");
    delete first;
    auto* second = new Label;
    second->text("Hi");
    EXPECT_NE(second->getTexture(), nullptr);
    delete second;
}

TEST_F(LabelTest, InitializeEmptiesTheTextWithoutRebuilding) {
    auto* label = new Label;
    label->lua = scripts.makeTable("label");
    // onCall receives the member name called on the label's script table. Here text is set during
    // spawn, before initialize returns.
    scripts.onCall = [&](const std::string& member) {
        if (member == "initialize") label->text("Made early");
    };
    window->spawn(label);
    scripts.onCall = nullptr;
    // Spawning emptied the text that initialize set, but it rendered once and kept that entry.
    // This holds only if the empty text is set without a rebuild.
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(assets.renders.size(), 1u);
    EXPECT_TRUE(sameSize(label->size, 0, 0));
    // The spawn record took the instance away; the entry is still the
    // label's, replaced at the next rebuild rather than refused.
    EXPECT_EQ(assets.cached.count(uriOf(*label)), 1u);
    // The cache refuses duplicates, so showing a texture here means the label destroyed its kept
    // entry before rendering. "Now" gives 3 * 10 = 30 by 14.
    label->text("Now");
    EXPECT_EQ(shown(*label), uriOf(*label));
    EXPECT_TRUE(sameSize(label->size, 30, 14));
}

TEST_F(LabelTest, DestroyHookThatSetsTextLeavesNoEntryBehind) {
    Label* label = spawnLabel();
    label->lua = scripts.makeTable("label");
    label->text("Hi");
    scripts.onCall = [&](const std::string& member) {
        // Renders "Again" during destroy, after the label's entry has already been removed once.
        // The empty cache below shows this late entry is also removed by deletion.
        if (member == "destroy") label->text("Again");
    };
    label->destroy();
    scripts.onCall = nullptr;
    engine::ActorBase::removeDestroyedOwned(&root);
    EXPECT_TRUE(assets.cached.empty());
}

} // namespace
