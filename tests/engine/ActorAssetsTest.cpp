// What an actor draws with: texture instances (owned, replaced, deleted) and
// meshes (shared; a dynamic mesh is shown by one actor at a time and handed
// back to the asset source when the actor showing it lets go).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/RootActor.h"
#include "support/FakeActorAssets.h"

namespace {

using engine::ActorBase;
using engine::ActorMesh;

// Adds its name to the shared list when it is deleted, so a test can see which texture instances
// were freed and in what order.
class CountedTexture : public engine::ActorTexture {
public:
    CountedTexture(std::string n, std::vector<std::string>* deleted)
        : name(std::move(n)), m_deleted(deleted) {}
    ~CountedTexture() override { m_deleted->push_back(name); }
    std::string name;

private:
    // Not owned. Every texture in this file points at the fixture's assets.deletedTextures, which
    // outlives the actors in each test.
    std::vector<std::string>* m_deleted;
};

// A mesh whose only behaviour is the dynamic flag fixed at construction.
class TestMesh : public ActorMesh {
public:
    explicit TestMesh(bool dynamic) : m_dynamic(dynamic) {}
    bool isDynamic() const override { return m_dynamic; }

private:
    bool m_dynamic;
};

// Textures "tex://<name>" exist for any name except "tex://missing"; meshes
// are looked up in `meshes`. Counts every mesh handed back.
class FakeAssets : public test::FakeActorAssets {
public:
    std::unique_ptr<engine::ActorTexture> loadTexture(const engine::URI& uri,
                                                      const engine::TextureOptions&) override {
        // A URI with any other scheme also gives no texture.
        if (uri.m_scheme != "tex" || uri.m_path == "missing") return nullptr;
        return std::make_unique<CountedTexture>(uri.m_path, &deletedTextures);
    }
    std::shared_ptr<ActorMesh> loadMesh(const engine::URI& uri) override {
        // Compares the whole URI text. Each call returns the same shared instance, which lets the
        // tests compare mesh pointers.
        if (uri.getURI() == "mesh://static") return staticMesh;
        if (uri.getURI() == "mesh://dynamic") return dynamicMesh;
        return nullptr;
    }
    // Records every hand-back, so a second release of the same mesh shows up as a second entry.
    void releaseDynamicMesh(const ActorMesh* mesh) override { released.push_back(mesh); }

    std::shared_ptr<ActorMesh> staticMesh = std::make_shared<TestMesh>(false);
    std::shared_ptr<ActorMesh> dynamicMesh = std::make_shared<TestMesh>(true);
    std::vector<const ActorMesh*> released;
    std::vector<std::string> deletedTextures;
};

// Empty when the actor holds no texture, or holds one that is not a CountedTexture.
std::string textureName(const ActorBase& actor) {
    auto* texture = dynamic_cast<CountedTexture*>(actor.getTexture());
    return texture ? texture->name : "";
}

class ActorAssetsTest : public testing::Test {
protected:
    // Each test gets a fresh FakeAssets, so released and deletedTextures start empty.
    FakeAssets assets;
};

TEST_F(ActorAssetsTest, TextureByNameReplacesAndDeletesThePreviousInstance) {
    ActorBase a;
    a.setTexture(engine::URI("tex://one"), engine::TextureOptions());
    EXPECT_EQ(textureName(a), "one");
    a.setTexture(engine::URI("tex://two"), engine::TextureOptions());
    EXPECT_EQ(textureName(a), "two");
    EXPECT_EQ(assets.deletedTextures, std::vector<std::string>{"one"});
    // A name that loads nothing still drops the old texture: "two" is deleted and the actor ends
    // up with none.
    a.setTexture(engine::URI("tex://missing"), engine::TextureOptions());
    EXPECT_EQ(a.getTexture(), nullptr);
    EXPECT_EQ(assets.deletedTextures, (std::vector<std::string>{"one", "two"}));
}

TEST_F(ActorAssetsTest, ReadyInstanceReplacesTheTextureAndNullClearsIt) {
    ActorBase a;
    a.setTexture(std::make_unique<CountedTexture>("label", &assets.deletedTextures));
    EXPECT_EQ(textureName(a), "label");
    a.setTexture(nullptr);
    EXPECT_EQ(a.getTexture(), nullptr);
    EXPECT_EQ(assets.deletedTextures, std::vector<std::string>{"label"});
}

// Handing back the instance the actor holds must neither free nor store it twice.
TEST_F(ActorAssetsTest, SettingTheHeldTextureInstanceAgainChangesNothing) {
    {
        ActorBase a;
        a.setTexture(std::make_unique<CountedTexture>("kept", &assets.deletedTextures));
        engine::ActorTexture* held = a.getTexture();
        // Wraps the raw pointer the actor already owns in a second unique_ptr. The actor has to
        // recognise its own instance; if it stored or freed it again, "kept" would appear twice or
        // be deleted while still held.
        a.setTexture(std::unique_ptr<engine::ActorTexture>(held));
        EXPECT_EQ(a.getTexture(), held);
        EXPECT_EQ(textureName(a), "kept");
        EXPECT_TRUE(assets.deletedTextures.empty());
    }
    EXPECT_EQ(assets.deletedTextures, std::vector<std::string>{"kept"}); // once, with the actor
}

TEST_F(ActorAssetsTest, DeletingTheActorDeletesItsTexture) {
    auto* a = new ActorBase;
    a->setTexture(engine::URI("tex://mine"), engine::TextureOptions());
    delete a;
    EXPECT_EQ(assets.deletedTextures, std::vector<std::string>{"mine"});
}

TEST_F(ActorAssetsTest, StaticMeshesAreSharedAndNeverHandedBack) {
    ActorBase a, b;
    a.setMesh(engine::URI("mesh://static"));
    b.setMesh(assets.staticMesh);
    EXPECT_EQ(a.getMesh(), assets.staticMesh);
    EXPECT_EQ(b.getMesh(), assets.staticMesh);
    // A static mesh records no showing actor, even while two actors hold it.
    EXPECT_EQ(assets.staticMesh->shownBy().get(), nullptr);
    a.setMesh(engine::URI("mesh://unknown"));
    EXPECT_EQ(a.getMesh(), nullptr);
    b.setMesh(nullptr);
    EXPECT_TRUE(assets.released.empty());
}

// Each way an actor lets go of the dynamic mesh it shows hands it back once.
TEST_F(ActorAssetsTest, DynamicMeshIsHandedBackOnceWhenTheActorLetsGo) {
    enum class LetGo { Replace, Clear, ByName, Delete };
    // Every way starts with a fresh actor and an empty release list, so each release is counted
    // per way.
    for (LetGo how : {LetGo::Replace, LetGo::Clear, LetGo::ByName, LetGo::Delete}) {
        assets.released.clear();
        auto* a = new ActorBase;
        a->setMesh(engine::URI("mesh://dynamic"));
        EXPECT_EQ(assets.dynamicMesh->shownBy().get(), a);
        switch (how) {
        case LetGo::Replace:
            a->setMesh(assets.staticMesh);
            break;
        case LetGo::Clear:
            a->setMesh(nullptr);
            break;
        case LetGo::ByName:
            a->setMesh(engine::URI("mesh://unknown"));
            break;
        case LetGo::Delete:
            delete a;
            // Setting a to null turns the delete after the switch into a no-op for this way.
            a = nullptr;
            break;
        }
        EXPECT_EQ(assets.released, std::vector<const ActorMesh*>{assets.dynamicMesh.get()})
            << static_cast<int>(how);
        EXPECT_EQ(assets.dynamicMesh->shownBy().get(), nullptr) << static_cast<int>(how);
        // For the three ways that keep the actor alive, deleting it now must not hand the mesh
        // back again; the size check catches a second release.
        delete a;
        EXPECT_EQ(assets.released.size(), 1u) << static_cast<int>(how);
    }
}

TEST_F(ActorAssetsTest, SettingTheHeldMeshAgainChangesNothing) {
    ActorBase a;
    a.setMesh(assets.dynamicMesh);
    a.setMesh(assets.dynamicMesh);
    // Looking the mesh up by name gives the same instance the actor already shows, so nothing is
    // released.
    a.setMesh(engine::URI("mesh://dynamic"));
    EXPECT_EQ(a.getMesh(), assets.dynamicMesh);
    EXPECT_EQ(assets.dynamicMesh->shownBy().get(), &a);
    EXPECT_TRUE(assets.released.empty());
}

TEST_F(ActorAssetsTest, GivingADynamicMeshToAnotherActorMovesIt) {
    auto* a = new ActorBase;
    auto* b = new ActorBase;
    a->setMesh(assets.dynamicMesh);
    // A dynamic mesh has one showing actor, so handing a's mesh to b takes it away from a.
    b->setMesh(a->getMesh());
    EXPECT_EQ(a->getMesh(), nullptr);
    EXPECT_EQ(b->getMesh(), assets.dynamicMesh);
    EXPECT_EQ(assets.dynamicMesh->shownBy().get(), b);
    EXPECT_TRUE(assets.released.empty()); // still shown: not handed back

    a->setMesh(assets.staticMesh); // a no longer shows it: nothing to hand back
    delete a;
    EXPECT_TRUE(assets.released.empty());
    delete b;
    EXPECT_EQ(assets.released, std::vector<const ActorMesh*>{assets.dynamicMesh.get()});
}

TEST_F(ActorAssetsTest, PurgedActorHandsBackItsDynamicMesh) {
    engine::RootActor root;
    auto* a = new ActorBase;
    root.spawn(a);
    a->setMesh(assets.dynamicMesh);
    // destroy only marks the actor; the mesh is handed back when the purge deletes it.
    a->destroy();
    EXPECT_TRUE(assets.released.empty());
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(assets.released, std::vector<const ActorMesh*>{assets.dynamicMesh.get()});
    // A count of 1 shows that the purged actor kept no reference of its own.
    EXPECT_EQ(assets.dynamicMesh.use_count(), 1); // only the source's reference is left
}

TEST(ActorAssetsWithoutSource, NamesGiveNothingAndLettingGoIsSafe) {
    // A plain TEST without the fixture, so no asset source is installed.
    ASSERT_EQ(engine::actorAssets(), nullptr);
    auto dynamic = std::make_shared<TestMesh>(true);
    {
        ActorBase a;
        a.setTexture(engine::URI("tex://one"), engine::TextureOptions());
        EXPECT_EQ(a.getTexture(), nullptr);
        // Setting a mesh instance works without a source; the by-name call below clears it.
        // Setting it again leaves the actor's destructor a dynamic mesh to let go of with no
        // source to hand it to.
        a.setMesh(dynamic);
        a.setMesh(engine::URI("mesh://dynamic"));
        EXPECT_EQ(a.getMesh(), nullptr);
        a.setMesh(dynamic);
    }
    EXPECT_EQ(dynamic->shownBy().get(), nullptr);
    EXPECT_EQ(dynamic.use_count(), 1);
}

} // namespace
