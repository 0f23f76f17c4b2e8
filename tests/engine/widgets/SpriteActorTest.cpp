// Sprites and the widget classes: their place in the class tree, the
// defaults their initialize sets after the script's, and the sprite mesh
// that created installs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/RootActor.h"
#include "engine/SpawnInfo.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/SpriteActor.h"
#include "engine/widgets/Window.h"
#include "support/RecordingScriptCaller.h"
#include "support/FakeActorAssets.h"

namespace {

using engine::ActorBase;
using engine::Button;
using engine::Dialog;
using engine::SpriteActor;
using engine::Window;
using V2 = Vector2<float>;

// Keeps the URI it was loaded from so meshName can report which mesh an actor holds.
class NamedMesh : public engine::ActorMesh {
public:
    explicit NamedMesh(std::string n) : name(std::move(n)) {}
    std::string name;
};

// Knows every mesh name; records what it was asked for.
class FakeAssets : public test::FakeActorAssets {
public:
    // Every URI succeeds with a new mesh. The request log keeps the order of loads.
    std::shared_ptr<engine::ActorMesh> loadMesh(const engine::URI& uri) override {
        meshRequests.push_back(uri.getURI());
        return std::make_shared<NamedMesh>(uri.getURI());
    }

    std::vector<std::string> meshRequests;
};

// Returns an empty string when the actor has no mesh or holds one this cache did not make.
std::string meshName(const ActorBase* actor) {
    const auto* mesh = dynamic_cast<const NamedMesh*>(actor->getMesh().get());
    return mesh ? mesh->name : "";
}

class SpriteTest : public testing::Test {
protected:
    ~SpriteTest() override { ActorBase::deleteOwnedTree(&root); }

    test::RecordingScriptCaller scripts;
    engine::RootActor root;
};

// Every class is an ActorBase and a SpriteActor. Button and Dialog are both Windows, but neither
// is a kind of the other.
TEST(WidgetClassTree, EachClassHasItsNamedNodeUnderItsBase) {
    SpriteActor sprite;
    Window window;
    Button button;
    Dialog dialog;
    struct Case {
        const engine::class_base* object;
        const char* name;
        bool sprite, window, button, dialog;
    };
    const Case cases[] = {
        {&sprite, "SpriteActor", true, false, false, false},
        {&window, "Window", true, true, false, false},
        {&button, "Button", true, true, true, false},
        {&dialog, "Dialog", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.object->getClassInfo()->name(), c.name);
        EXPECT_TRUE(engine::isKindOf<ActorBase>(c.object));
        EXPECT_EQ(engine::isKindOf<SpriteActor>(c.object), c.sprite);
        EXPECT_EQ(engine::isKindOf<Window>(c.object), c.window);
        EXPECT_EQ(engine::isKindOf<Button>(c.object), c.button);
        EXPECT_EQ(engine::isKindOf<Dialog>(c.object), c.dialog);
    }
}

TEST_F(SpriteTest, SizeSetByTheScriptsInitializeIsLostButCreatedKeepsIt) {
    auto* early = new SpriteActor;
    early->lua = scripts.makeTable("early");
    auto* late = new SpriteActor;
    late->lua = scripts.makeTable("late");
    ActorBase* current = nullptr;
    // Both tables share this one onCall, so current chooses whose hook acts. The size set in
    // initialize is overwritten afterwards, while the one set in created is kept.
    scripts.onCall = [&](const std::string& member) {
        if (current == early && member == "initialize") early->size = V2(30, 40);
        if (current == late && member == "created") late->size = V2(30, 40);
    };
    current = early;
    root.spawn(early);
    current = late;
    root.spawn(late);
    EXPECT_EQ(early->size, V2(0, 0));
    EXPECT_EQ(late->size, V2(30, 40));

    // Spawning again runs initialize again.
    current = nullptr;
    // With current null no hook acts, and the reset to 0 x 0 shows initialize ran again on this
    // second spawn.
    root.spawn(late);
    EXPECT_EQ(late->size, V2(0, 0));
}

TEST_F(SpriteTest, CreatedReplacesAnyMeshWithTheSpriteQuad) {
    FakeAssets assets;
    auto* sprite = new SpriteActor;
    sprite->lua = scripts.makeTable("sprite");
    // Inside created, the mesh from the spawn record is still in place. The script's setMesh is
    // then replaced once created returns.
    scripts.onCall = [&](const std::string& member) {
        if (member == "created") {
            EXPECT_EQ(meshName(sprite), "mesh://box"); // the spawn record's, until now
            sprite->setMesh(engine::URI("mesh://script"));
        }
    };
    engine::SpawnInfo info;
    info.mesh = "mesh://box";
    root.spawn(sprite, info);
    EXPECT_EQ(meshName(sprite), "builtin://sprite");
    // Shows the order of loads: the spawn record's mesh, the script's mesh, then the sprite quad
    // installed last.
    EXPECT_EQ(assets.meshRequests,
              (std::vector<std::string>{"mesh://box", "mesh://script", "builtin://sprite"}));
}

// Each class's own defaults win over what the script's "initialize" sets,
// and spawning again resets a window's touch state.
TEST_F(SpriteTest, InitializeResetsTheWidgetFlagsAfterTheScript) {
    struct Case {
        const char* name;
        Window* window;
        bool eats;
    };
    // eats holds each class's own default. The hook inverts eats_input, so matching the default
    // after spawn proves initialize set it again after the script.
    const Case cases[] = {
        {"Window", new Window, false},
        {"Button", new Button, true},
        {"Dialog", new Dialog, false},
    };
    Window* current = nullptr;
    scripts.onCall = [&](const std::string& member) {
        // Returns when current is null, so the second spawn below checks the reset without any
        // script action.
        if (member != "initialize" || !current) return;
        current->hovering = true;
        current->pressed = true;
        current->eats_input = !current->eats_input;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.window->lua = scripts.makeTable(c.name);
        current = c.window;
        root.spawn(c.window);
        EXPECT_FALSE(c.window->hovering);
        EXPECT_FALSE(c.window->pressed);
        EXPECT_EQ(c.window->eats_input, c.eats);

        // Flags set directly by the test, not by a script, are still cleared by spawning again.
        current = nullptr;
        c.window->hovering = true;
        c.window->pressed = true;
        root.spawn(c.window);
        EXPECT_FALSE(c.window->hovering);
        EXPECT_FALSE(c.window->pressed);
    }
}

// Spawning a Dialog under a Dialog makes it the owner's active dialog. Respawning the owner clears
// both the getter's result and the active_dialog field.
TEST_F(SpriteTest, ReSpawnedDialogForgetsItsActiveDialog) {
    auto* owner = new Dialog;
    root.spawn(owner);
    auto* child = new Dialog;
    owner->spawn(child);
    ASSERT_EQ(owner->getActiveDialog(), child);
    root.spawn(owner);
    EXPECT_EQ(owner->getActiveDialog(), nullptr);
    EXPECT_EQ(owner->active_dialog.get(), nullptr);
}

} // namespace
