// Spawning actors: the order of initialize, spawn record and created with
// their script hooks, which values win, and the spawn record itself.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/RootActor.h"
#include "engine/SpawnInfo.h"
#include "support/RecordingScriptCaller.h"
#include "support/FakeActorAssets.h"

namespace {

using engine::ActorBase;
using engine::SpawnInfo;

class NamedTexture : public engine::ActorTexture {
public:
    explicit NamedTexture(std::string n) : name(std::move(n)) {}
    std::string name;
};

class NamedMesh : public engine::ActorMesh {};

// Knows one texture and one mesh; records what it was asked for.
class FakeAssets : public test::FakeActorAssets {
public:
    std::unique_ptr<engine::ActorTexture>
    loadTexture(const engine::URI& uri, const engine::TextureOptions& options) override {
        textureRequests.push_back(uri.getURI());
        lastOptions = options;
        if (uri.getURI() != "img://hero") return nullptr;
        return std::make_unique<NamedTexture>(uri.getURI());
    }
    std::shared_ptr<engine::ActorMesh> loadMesh(const engine::URI& uri) override {
        meshRequests.push_back(uri.getURI());
        return uri.getURI() == "mesh://quad" ? quad : nullptr;
    }

    std::shared_ptr<engine::ActorMesh> quad = std::make_shared<NamedMesh>();
    std::vector<std::string> textureRequests;
    std::vector<std::string> meshRequests;
    engine::TextureOptions lastOptions{7, true};
};

// A class whose initialize sets its own defaults after the base (and so
// after the script's "initialize").
class PoweredActor : public ActorBase {
public:
    void initialize() override {
        ActorBase::initialize();
        power = 2;
        setTexture(std::make_unique<NamedTexture>("class texture"));
        setMesh(std::make_shared<NamedMesh>());
    }
    int power = 0;
};

class SpawnTest : public testing::Test {
protected:
    ~SpawnTest() override { ActorBase::deleteOwnedTree(&root); }

    test::RecordingScriptCaller scripts;
    FakeAssets assets;
    engine::RootActor root;
};

// Spawn first makes the actor owned by root, then calls the script's initialize, then applies the
// record, then calls created.
TEST_F(SpawnTest, HooksRunAroundTheRecordInOrder) {
    auto* a = new ActorBase;
    a->lua = scripts.makeTable("a");
    SpawnInfo info(Vector3<float>(5, 6, 7));
    std::vector<Vector3<float>> seen;
    std::vector<ActorBase*> ownerSeen;
    // Runs on every script call and snapshots the location and owner at that moment, so each hook
    // can be placed before or after the record is applied.
    scripts.onCall = [&](const std::string&) {
        seen.push_back(a->location);
        ownerSeen.push_back(a->getOwner());
    };
    // Spawn returns the actor it was given.
    EXPECT_EQ(root.spawn(a, info), a);
    const std::vector<std::string> expected = {"a:initialize(object)", "a:created(object)"};
    EXPECT_EQ(scripts.calls, expected);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Vector3<float>(0, 0, 0)); // record not applied yet
    EXPECT_EQ(seen[1], Vector3<float>(5, 6, 7));
    EXPECT_EQ(ownerSeen[0], &root); // owned before its first hook
    // Each hook receives the actor itself as its argument.
    EXPECT_EQ(scripts.objects, (std::vector<engine::class_base*>{a, a}));
}

// Trace: script initialize sets power 1 and solid true; the class initialize then sets power 2;
// the record sets the label and solid false; created then reads 2 and "from record".
TEST_F(SpawnTest, ClassDefaultsBeatTheScriptsInitializeAndTheRecordBeatsBoth) {
    auto* a = new PoweredActor;
    a->lua = scripts.makeTable("a");
    int powerInCreated = -1;
    std::string labelInCreated;
    scripts.onCall = [&](const std::string& member) {
        if (member == "initialize") {
            a->power = 1;
            a->label = "from script";
            a->solid = true;
        } else if (member == "created") {
            powerInCreated = a->power;
            labelInCreated = a->label;
        }
    };
    // A default record still carries solid false, so applying it overwrites the true set by the
    // script.
    SpawnInfo info;
    info.label = "from record";
    root.spawn(a, info);
    EXPECT_EQ(a->power, 2); // class default over the script's initialize
    EXPECT_EQ(a->label, "from record");
    EXPECT_FALSE(a->solid);       // the record sets every field it has
    EXPECT_EQ(powerInCreated, 2); // "created" sees the final state
    EXPECT_EQ(labelInCreated, "from record");
}

// A default record holds empty texture and mesh names, which resolve to nothing and replace what
// the class initialize attached.
TEST_F(SpawnTest, DefaultRecordClearsTextureAndMeshSetInInitialize) {
    auto* a = new PoweredActor;
    // Spawning without a record uses a default SpawnInfo.
    root.spawn(a);
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(a->getMesh(), nullptr);
}

TEST_F(SpawnTest, RecordNamesResolveThroughTheAssetSource) {
    auto* a = new ActorBase;
    SpawnInfo info;
    info.texture = "img://hero";
    info.mesh = "mesh://quad";
    root.spawn(a, info);
    auto* texture = dynamic_cast<NamedTexture*>(a->getTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, "img://hero");
    EXPECT_EQ(a->getMesh(), assets.quad);
    // Spawn asks for textures with automatic format and mipmaps off; lastOptions starts with
    // mipmaps on, so this shows a call overwrote it.
    EXPECT_EQ(assets.lastOptions.format, engine::TextureOptions::Format_Auto);
    EXPECT_FALSE(assets.lastOptions.mipmaps);

    // Names that do not resolve replace the earlier texture and mesh with null rather than keeping
    // them.
    info.texture = "img://missing";
    info.mesh = "not a uri";
    root.spawn(a, info);
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(a->getMesh(), nullptr);
}

TEST_F(SpawnTest, SpawningAgainUnderTheSameOwnerKeepsTheSlotAndRerunsEverything) {
    auto* first = new ActorBase;
    auto* a = new ActorBase;
    // first takes slot 0, so a lands in slot 1.
    root.spawn(first);
    a->lua = scripts.makeTable("a");
    root.spawn(a, SpawnInfo(Vector3<float>(1, 0, 0)));
    // Cleared so that only the hooks of the second spawn are counted.
    scripts.calls.clear();
    a->location = Vector3<float>(9, 9, 9);

    EXPECT_EQ(root.spawn(a, SpawnInfo(Vector3<float>(2, 0, 0))), a);
    // A second spawn under the same owner adds no duplicate entry.
    EXPECT_EQ(root.getNumOwned(), 2);
    EXPECT_EQ(root.getOwned(1), a);
    EXPECT_EQ(a->location, Vector3<float>(2, 0, 0));
    const std::vector<std::string> expected = {"a:initialize(object)", "a:created(object)"};
    EXPECT_EQ(scripts.calls, expected);
}

// The location constructor sets only the location; scale, color and delta_time_factor start at
// one.
TEST(SpawnInfoRecord, DefaultsResetAndLocationConstructor) {
    SpawnInfo info(Vector3<float>(1, 2, 3));
    EXPECT_EQ(info.location, Vector3<float>(1, 2, 3));
    EXPECT_EQ(info.scale, Vector3<float>(1, 1, 1));
    EXPECT_EQ(info.color, Color<float>(1, 1, 1, 1));
    EXPECT_EQ(info.delta_time_factor, 1.0f);

    info.label = "x";
    info.texture = "a://b";
    info.mesh = "c://d";
    info.rotation = Vector3<float>(1, 1, 1);
    info.solid = info.hidden = info.hidden_recursive = true;
    info.delta_time_factor = 3;
    // The copy taken before reset shows that reset changes only the record it is called on.
    const SpawnInfo copy = info;
    info.reset();
    EXPECT_EQ(copy.label, "x");
    EXPECT_EQ(info.label, "");
    EXPECT_EQ(info.texture, "");
    EXPECT_EQ(info.mesh, "");
    EXPECT_EQ(info.location, Vector3<float>(0, 0, 0));
    EXPECT_EQ(info.rotation, Vector3<float>(0, 0, 0));
    EXPECT_FALSE(info.solid);
    EXPECT_FALSE(info.hidden);
    EXPECT_FALSE(info.hidden_recursive);
    EXPECT_EQ(info.delta_time_factor, 1.0f);
}

TEST(SpawnInfoRecord, ApplyCopiesEveryFieldAndConvertsRotation) {
    ActorBase a;
    SpawnInfo info;
    info.label = "hero";
    info.location = Vector3<float>(1, 2, 3);
    info.scale = Vector3<float>(2, 3, 4);
    // Rotation is given in degrees and stored on the actor in radians: 90 becomes pi/2, 180
    // becomes pi, -90 becomes -pi/2.
    info.rotation = Vector3<float>(90, 180, -90);
    info.color = Color<float>(0.5f, 0.25f, 0.125f, 1);
    info.solid = true;
    info.delta_time_factor = 0.5f;
    SpawnInfo::apply(&a, info);
    EXPECT_EQ(a.label, "hero");
    EXPECT_EQ(a.location, info.location);
    EXPECT_EQ(a.scale, info.scale);
    // The x component is expected bit for bit, while y and z allow float tolerance.
    EXPECT_EQ(a.rotation.x, 1.5707964f);
    EXPECT_FLOAT_EQ(a.rotation.y, 3.1415927f);
    EXPECT_FLOAT_EQ(a.rotation.z, -1.5707964f);
    EXPECT_EQ(a.color, info.color);
    EXPECT_TRUE(a.solid);
    EXPECT_EQ(a.delta_time_factor, 0.5f);
    SpawnInfo::apply(nullptr, info); // nothing happens
}

// The hidden flags go through the actor's setters, so the result depends on the actor's earlier
// recursive state as well as on the record.
TEST(SpawnInfoRecord, HiddenFieldsGoThroughTheSetters) {
    struct Case {
        bool actorRecursiveBefore;
        bool hidden;
        bool recursive;
        bool expectHidden;
        bool expectRecursive;
    };
    const Case cases[] = {
        {false, true, false, true, false},  // hidden alone stays non-recursive
        {false, false, true, true, true},   // recursive implies hidden
        {true, false, false, false, false}, // showing clears an earlier recursive
        {true, true, false, true, true},    // hiding keeps an earlier recursive
    };
    for (const Case& c : cases) {
        ActorBase a;
        // Sets the actor's earlier state through the setter before the record is applied.
        a.setHiddenRecursive(c.actorRecursiveBefore);
        SpawnInfo info;
        info.hidden = c.hidden;
        info.hidden_recursive = c.recursive;
        SpawnInfo::apply(&a, info);
        // The streamed flags identify the failing case in the message.
        EXPECT_EQ(a.isHidden(), c.expectHidden) << c.hidden << c.recursive;
        EXPECT_EQ(a.isHiddenRecursive(), c.expectRecursive) << c.hidden << c.recursive;
    }
}

TEST(SpawnInfoRecord, WithoutAnAssetSourceNamesResolveToNothing) {
    // Outside SpawnTest no asset source is installed, so texture and mesh names resolve to null
    // and the old texture is dropped.
    ASSERT_EQ(engine::actorAssets(), nullptr);
    ActorBase a;
    a.setTexture(std::make_unique<NamedTexture>("old"));
    SpawnInfo info;
    info.texture = "img://hero";
    info.mesh = "mesh://quad";
    SpawnInfo::apply(&a, info);
    EXPECT_EQ(a.getTexture(), nullptr);
    EXPECT_EQ(a.getMesh(), nullptr);
}

} // namespace
