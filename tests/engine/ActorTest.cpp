// The actor scene graph: ids and defaults, visibility flags, the rotation
// property, ownership (re-owning, refused cycles, roots and games),
// destruction and the purge that deletes destroyed actors.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"
#include "support/RecordingScriptCaller.h"

namespace {

using engine::ActorBase;
using engine::RootActor;

// An actor that writes its name into a shared list when it is deleted.
class TrackedActor : public ActorBase {
public:
    // deleted may be null, in which case nothing is recorded.
    TrackedActor(std::string name, std::vector<std::string>* deleted)
        : m_name(std::move(name)), m_deleted(deleted) {}
    ~TrackedActor() override {
        releaseAnchor();
        if (m_deleted) m_deleted->push_back(m_name);
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::string>* m_deleted;
};

// A game's root with a scene actor under it; whatever is left below the root
// is deleted at the end of each test.
class ActorTreeTest : public testing::Test {
protected:
    // The root gets the game before the scene is spawned, so scene is the root's first owned
    // actor.
    ActorTreeTest() {
        root.setGame(&game);
        scene = spawn(&root, "scene");
    }
    // Also deletes actors that a test destroyed, re-owned or never purged, as long as they are
    // still below root.
    ~ActorTreeTest() override { ActorBase::deleteOwnedTree(&root); }

    TrackedActor* make(const std::string& name, bool scripted = false) {
        auto* actor = new TrackedActor(name, &deleted);
        // A scripted actor gets a table named after itself, and that name prefixes each call the
        // recorder logs for it.
        if (scripted) actor->lua = scripts.makeTable(name);
        return actor;
    }
    TrackedActor* spawn(ActorBase* owner, const std::string& name, bool scripted = false) {
        auto* actor = make(name, scripted);
        // spawn answers the actor itself on success, so a refused spawn fails the test here.
        EXPECT_EQ(owner->spawn(actor), actor);
        return actor;
    }
    // The table name of the script call recorded last ("a:destroy(...)" -> "a").
    std::string lastTable() const {
        const std::string& call = scripts.calls.back();
        // A call text without a colon gives the whole text.
        return call.substr(0, call.find(':'));
    }

    test::RecordingScriptCaller scripts;
    std::vector<std::string> deleted;
    engine::Game game;
    RootActor root;
    TrackedActor* scene = nullptr;
};

TEST(ActorDefaults, NewActorsTakeConsecutiveIdsAcrossClasses) {
    ActorBase a;
    RootActor b;
    engine::OrthographicCamera c;
    engine::PerspectiveCamera d;
    EXPECT_EQ(b.getId(), a.getId() + 1);
    EXPECT_EQ(c.getId(), a.getId() + 2);
    EXPECT_EQ(d.getId(), a.getId() + 3);
    // peek reads the next id after the four actors made above.
    EXPECT_EQ(ActorBase::idCounter().peek(), a.getId() + 4);
}

TEST(ActorDefaults, ConstructorGivesTheDocumentedValues) {
    ActorBase a;
    EXPECT_EQ(a.label, "");
    EXPECT_EQ(a.location, Vector3<float>(0, 0, 0));
    EXPECT_EQ(a.scale, Vector3<float>(1, 1, 1));
    EXPECT_EQ(a.rotation, Vector3<float>(0, 0, 0));
    EXPECT_EQ(a.color, Color<float>(1, 1, 1, 1));
    EXPECT_FALSE(a.solid);
    EXPECT_FALSE(a.isHidden());
    EXPECT_FALSE(a.isHiddenRecursive());
    EXPECT_EQ(a.delta_time_factor, 1.0f);
    EXPECT_TRUE(a.lua.isEmpty());
    EXPECT_EQ(a.custom_renderer, nullptr);
    EXPECT_EQ(a.getOwner(), nullptr);
    EXPECT_EQ(a.getNumOwned(), 0);
    EXPECT_FALSE(a.isDestroyed());
    EXPECT_FALSE(a.hasActions());
    EXPECT_EQ(a.getTexture(), nullptr);
    EXPECT_EQ(a.getMesh(), nullptr);
}

TEST(ActorDefaults, ClassInfoNodesFollowTheClassTree) {
    engine::OrthographicCamera ortho;
    RootActor root;
    EXPECT_STREQ(ActorBase::staticClassInfo().name(), "ActorBase");
    EXPECT_STREQ(root.getClassInfo()->name(), "RootActor");
    EXPECT_STREQ(ortho.getClassInfo()->name(), "OrthographicCamera");
    EXPECT_TRUE(engine::isKindOf<ActorBase>(&ortho));
    EXPECT_TRUE(engine::isKindOf<engine::Camera>(&ortho));
    EXPECT_FALSE(engine::isKindOf<engine::PerspectiveCamera>(&ortho));
    EXPECT_FALSE(engine::isKindOf<RootActor>(&ortho));
    EXPECT_TRUE(engine::isKindOf<ActorBase>(&root));
    // exactCast matches only the exact class, so a RootActor is no exact ActorBase even though
    // isKindOf counts it as one.
    EXPECT_EQ(engine::exactCast<ActorBase>(&root), nullptr);
}

// hidden_recursive implies hidden, whatever order the setters run in.
TEST(ActorFlags, HiddenSettersKeepRecursiveImpliesHidden) {
    enum Op { Hide, Show, HideRec, ShowRec };
    struct Case {
        std::vector<Op> ops;
        bool hidden;
        bool recursive;
    };
    // Traced: HideRec then Show clears both flags, since showing cannot leave recursive set.
    // HideRec then Hide keeps recursive. Hide then ShowRec clears hidden as well.
    const Case cases[] = {
        {{Hide}, true, false},
        {{HideRec}, true, true},
        {{HideRec, Show}, false, false},
        {{HideRec, Hide}, true, true},
        {{HideRec, ShowRec}, false, false},
        {{Hide, ShowRec}, false, false},
        {{Hide, Show}, false, false},
    };
    for (const Case& c : cases) {
        ActorBase a;
        std::string trace;
        for (Op op : c.ops) {
            switch (op) {
            case Hide:
                a.setHidden(true);
                trace += "hide ";
                break;
            case Show:
                a.setHidden(false);
                trace += "show ";
                break;
            case HideRec:
                a.setHiddenRecursive(true);
                trace += "hideRec ";
                break;
            case ShowRec:
                a.setHiddenRecursive(false);
                trace += "showRec ";
                break;
            }
            // Checked after every step, not only at the end of each case.
            EXPECT_TRUE(!a.isHiddenRecursive() || a.isHidden()) << trace;
        }
        EXPECT_EQ(a.isHidden(), c.hidden) << trace;
        EXPECT_EQ(a.isHiddenRecursive(), c.recursive) << trace;
    }
}

TEST(ActorFlags, RotationPropertyReadsAndWritesDegrees) {
    ActorBase a;
    a.setRotationDegrees(Vector3<float>(90, 0, 0));
    // 1.5707964f is the float closest to pi/2, so the setter stores radians.
    EXPECT_EQ(a.rotation.x, 1.5707964f);
    EXPECT_EQ(a.rotation.y, 0.0f);
    // Angles beyond a full turn, such as 720 and -1080, read back unchanged, so the round trip
    // does not fold them into a single turn.
    const float degrees[] = {90.0f, -45.0f, 180.0f, 360.0f, 0.5f, 720.0f, -1080.0f};
    for (float d : degrees) {
        a.setRotationDegrees(Vector3<float>(d, d * 0.5f, -d));
        const Vector3<float> back = a.getRotationDegrees();
        EXPECT_FLOAT_EQ(back.x, d);
        EXPECT_FLOAT_EQ(back.y, d * 0.5f);
        EXPECT_FLOAT_EQ(back.z, -d);
    }
}

TEST_F(ActorTreeTest, SpawnAppendsInOrderAndSetsTheOwner) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* b = spawn(scene, "b");
    EXPECT_EQ(scene->getNumOwned(), 2);
    EXPECT_EQ(scene->getOwned(0), a);
    EXPECT_EQ(scene->getOwned(1), b);
    EXPECT_EQ(a->getOwner(), scene);
    EXPECT_EQ(root.getOwned(0), scene);
}

TEST_F(ActorTreeTest, GetOwnedOutsideTheListIsNull) {
    spawn(scene, "a");
    spawn(scene, "b");
    // Negative indices and indices at or past the count, including INT_MIN and INT_MAX, give null
    // rather than reading outside the list.
    for (int index : {-1, -2, INT_MIN, 2, 3, INT_MAX})
        EXPECT_EQ(scene->getOwned(index), nullptr) << index;
}

TEST_F(ActorTreeTest, SpawnOfANullActorReturnsNull) {
    EXPECT_EQ(scene->spawn(nullptr), nullptr);
    EXPECT_EQ(scene->getNumOwned(), 0);
}

TEST_F(ActorTreeTest, ReowningLeavesANullSlotUntilThePurge) {
    TrackedActor* p1 = spawn(scene, "p1");
    TrackedActor* p2 = spawn(scene, "p2");
    TrackedActor* a = spawn(p1, "a");
    TrackedActor* b = spawn(p1, "b");

    // setOwner empties a's old slot rather than removing it, so p1 still counts two owned actors.
    EXPECT_TRUE(a->setOwner(p2));
    EXPECT_EQ(a->getOwner(), p2);
    EXPECT_EQ(p1->getNumOwned(), 2);
    EXPECT_EQ(p1->getOwned(0), nullptr);
    EXPECT_EQ(p1->getOwned(1), b);
    EXPECT_EQ(p2->getOwned(0), a);

    // The purge drops the null slot but deletes nothing, because a was moved, not destroyed.
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(p1->getNumOwned(), 1);
    EXPECT_EQ(p1->getOwned(0), b);
    EXPECT_EQ(p2->getOwned(0), a);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(ActorTreeTest, SpawningAnActorOwnedElsewhereMovesIt) {
    TrackedActor* p1 = spawn(scene, "p1");
    TrackedActor* p2 = spawn(scene, "p2");
    TrackedActor* a = spawn(p1, "a");
    // Spawning an actor that is already owned re-owns it just as setOwner does, leaving a null
    // slot in p1.
    EXPECT_EQ(p2->spawn(a), a);
    EXPECT_EQ(a->getOwner(), p2);
    EXPECT_EQ(p1->getNumOwned(), 1);
    EXPECT_EQ(p1->getOwned(0), nullptr);
    EXPECT_EQ(p2->getNumOwned(), 1);
}

TEST_F(ActorTreeTest, SettingTheSameOwnerAgainChangesNothing) {
    TrackedActor* a = spawn(scene, "a");
    spawn(scene, "b");
    // Re-setting the current owner neither empties the slot nor appends a second entry.
    EXPECT_TRUE(a->setOwner(scene));
    EXPECT_EQ(scene->getNumOwned(), 2);
    EXPECT_EQ(scene->getOwned(0), a);
}

TEST_F(ActorTreeTest, MovingBackAfterAMoveAppendsAtTheEnd) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* b = spawn(scene, "b");
    TrackedActor* other = spawn(&root, "other");
    // Moving a out and back leaves its first slot null and appends it after b, which gives three
    // slots.
    a->setOwner(other);
    a->setOwner(scene);
    EXPECT_EQ(scene->getNumOwned(), 3);
    EXPECT_EQ(scene->getOwned(0), nullptr);
    EXPECT_EQ(scene->getOwned(1), b);
    EXPECT_EQ(scene->getOwned(2), a);
}

TEST_F(ActorTreeTest, SetOwnerNullDetachesTheActor) {
    TrackedActor* a = spawn(scene, "a");
    EXPECT_TRUE(a->setOwner(nullptr));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(a->getRoot(), nullptr);
    EXPECT_EQ(a->getGame(), nullptr);
    EXPECT_EQ(scene->getOwned(0), nullptr);
    // Its slot in scene stays null until a purge.
    delete a; // nobody in the engine owns it now
    EXPECT_EQ(deleted, std::vector<std::string>{"a"});
}

// An actor can never end up in its own subtree: the owner chain and the tree
// walks would never end.
TEST_F(ActorTreeTest, OwningAnActorByItselfOrItsDescendantIsRefused) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* child = spawn(a, "child");
    TrackedActor* grandchild = spawn(child, "grandchild");
    struct Case {
        const char* name;
        ActorBase* newOwner;
    };
    const Case cases[] = {{"itself", a}, {"its child", child}, {"its grandchild", grandchild}};
    for (const Case& c : cases) {
        for (bool viaSpawn : {false, true}) {
            std::vector<std::string> lines;
            // The debug sink captures the single line that each refusal logs.
            dbg::ScopedSink sink([&](const std::string& line) { lines.push_back(line); });
            scripts.calls.clear();
            if (viaSpawn)
                EXPECT_EQ(c.newOwner->spawn(a), nullptr) << c.name;
            else
                EXPECT_FALSE(a->setOwner(c.newOwner)) << c.name;
            // A refused move leaves both the owner chain and every child list exactly as they
            // were.
            EXPECT_EQ(a->getOwner(), scene) << c.name;
            EXPECT_EQ(scene->getOwned(0), a) << c.name;
            EXPECT_EQ(a->getNumOwned(), 1) << c.name;
            EXPECT_EQ(child->getNumOwned(), 1) << c.name;
            EXPECT_EQ(grandchild->getNumOwned(), 0) << c.name;
            EXPECT_TRUE(scripts.calls.empty()) << c.name << ": no hook of a refused spawn";
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_NE(lines[0].find("ActorBase::setOwner"), std::string::npos) << lines[0];
        }
    }
    EXPECT_EQ(a->getRoot(), &root); // the chain still ends

    // An actor that owns nothing (the case setOwner answers without walking
    // the new owner's chain) is still refused as its own owner.
    std::vector<std::string> lines;
    dbg::ScopedSink sink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(grandchild->setOwner(grandchild));
    EXPECT_EQ(grandchild->getOwner(), child);
    EXPECT_EQ(child->getOwned(0), grandchild);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(ActorTreeTest, OnlyTheCurrentSubtreeIsRefusedAsOwner) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* b = spawn(scene, "b");
    TrackedActor* bChild = spawn(b, "bChild");
    EXPECT_TRUE(a->setOwner(bChild)); // a sibling's descendant is not below a
    EXPECT_EQ(a->getOwner(), bChild);
    EXPECT_EQ(a->getRoot(), &root);

    TrackedActor* c = spawn(a, "c");
    // c is a's child, so a cannot go below it.
    EXPECT_FALSE(a->setOwner(c));
    EXPECT_TRUE(c->setOwner(scene)); // c leaves a's subtree ...
    EXPECT_TRUE(a->setOwner(c));     // ... so a may now go below it
    EXPECT_EQ(a->getRoot(), &root);
}

TEST_F(ActorTreeTest, RootAndGameFollowTheOwnerChain) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* deep = spawn(a, "deep");
    ActorBase loose;
    EXPECT_EQ(loose.getRoot(), nullptr);
    EXPECT_EQ(loose.getGame(), nullptr);
    EXPECT_EQ(loose.getEngine(), nullptr);

    EXPECT_EQ(scene->getRoot(), &root);
    EXPECT_EQ(deep->getRoot(), &root);
    // The root has no owner above it, so its own getRoot is null.
    EXPECT_EQ(root.getRoot(), nullptr);
    EXPECT_EQ(scene->getGame(), &game);
    EXPECT_EQ(deep->getGame(), &game);
    // The root holds the game directly; every actor below reaches the game through it.
    EXPECT_EQ(root.getGame(), &game);

    EXPECT_EQ(deep->getEngine(), nullptr); // the game is on no engine
    engine::Engine eng;
    game.setEngine(&eng);
    EXPECT_EQ(deep->getEngine(), &eng);
    EXPECT_EQ(root.getEngine(), &eng);
    // Clears the engine so the game keeps no pointer to eng, a local that ends with this test.
    game.setEngine(nullptr);
}

TEST_F(ActorTreeTest, ChainNotEndingInARootActorHasNoGame) {
    ActorBase top;
    auto* child = new TrackedActor("child", &deleted);
    top.spawn(child);
    // The top of the chain is a plain ActorBase, so getRoot finds it but it supplies no game.
    EXPECT_EQ(child->getRoot(), &top);
    EXPECT_EQ(child->getGame(), nullptr);
    // Deletes only what lies below top; top itself is a local and ends with the test.
    ActorBase::deleteOwnedTree(&top);
    EXPECT_EQ(deleted, std::vector<std::string>{"child"});
}

TEST_F(ActorTreeTest, DestroyRunsEachHookOnceParentFirstAndMarksTheSubtree) {
    TrackedActor* p = spawn(scene, "p", true);
    TrackedActor* c1 = spawn(p, "c1", true);
    TrackedActor* g1 = spawn(c1, "g1", true);
    TrackedActor* c2 = spawn(p, "c2", true);
    scripts.calls.clear();

    p->destroy();
    // The repeated destroy of p and the destroy of the already-marked c1 add no calls. The hooks
    // run parent first, then the children in slot order, each subtree finished before the next.
    p->destroy();
    c1->destroy();
    const std::vector<std::string> expected = {"p:destroy(object)", "c1:destroy(object)",
                                               "g1:destroy(object)", "c2:destroy(object)"};
    EXPECT_EQ(scripts.calls, expected);
    for (ActorBase* a : {static_cast<ActorBase*>(p), static_cast<ActorBase*>(c1),
                         static_cast<ActorBase*>(g1), static_cast<ActorBase*>(c2)})
        EXPECT_TRUE(a->isDestroyed());
    EXPECT_FALSE(scene->isDestroyed());
    // Still in the tree until the purge.
    EXPECT_EQ(scene->getOwned(0), p);
    EXPECT_EQ(p->getOwned(0), c1);
    EXPECT_EQ(c1->getOwned(0), g1);
    // Marking deletes nothing, so every TrackedActor is still alive.
    EXPECT_TRUE(deleted.empty());
}

TEST_F(ActorTreeTest, DestroyFromInsideADestroyHookDoesNotRunItAgain) {
    TrackedActor* p = spawn(scene, "p", true);
    TrackedActor* c = spawn(p, "c", true);
    std::vector<bool> destroyedSeenInHook;
    // onCall runs during each recorded script call, which lets a hook call destroy again while it
    // is running.
    scripts.onCall = [&](const std::string& member) {
        if (member != "destroy") return;
        const std::string table = lastTable();
        if (table == "p") {
            destroyedSeenInHook.push_back(p->isDestroyed());
            p->destroy(); // itself
        } else if (table == "c") {
            p->destroy(); // an ancestor whose hook is done
            c->destroy(); // itself
        }
    };
    scripts.calls.clear();
    p->destroy();
    const std::vector<std::string> expected = {"p:destroy(object)", "c:destroy(object)"};
    EXPECT_EQ(scripts.calls, expected);
    // p's hook saw p not yet marked; the destroy it made of itself added no second call.
    EXPECT_EQ(destroyedSeenInHook, std::vector<bool>{false});
    EXPECT_TRUE(p->isDestroyed());
    EXPECT_TRUE(c->isDestroyed());
}

TEST_F(ActorTreeTest, ChildDestroyingAnAncestorInItsHookRunsEveryHookOnce) {
    TrackedActor* p = spawn(scene, "p", true);
    spawn(p, "c", true);
    scripts.onCall = [&](const std::string& member) {
        if (member == "destroy" && lastTable() == "c")
            scene->destroy(); // far up the chain: runs scene's hook-less destroy once
    };
    scripts.calls.clear();
    p->destroy();
    // Only p's and c's hooks are recorded: scene has no table, and the destroy reached from c's
    // hook reruns neither of them.
    EXPECT_EQ(scripts.calls.size(), 2u);
    EXPECT_TRUE(scene->isDestroyed());
}

TEST_F(ActorTreeTest, ActorsAddedByADestroyHookAreDestroyedToo) {
    TrackedActor* p = spawn(scene, "p", true);
    TrackedActor* late = nullptr;
    scripts.onCall = [&](const std::string& member) {
        // An actor spawned under p while p's own hook is running.
        if (member == "destroy" && lastTable() == "p") late = spawn(p, "late");
    };
    p->destroy();
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isDestroyed());
}

// A hook that destroys an unrelated tree finishes that tree before going on.
TEST_F(ActorTreeTest, DestroyCalledFromAHookDestroysThatSubtreeBeforeReturning) {
    TrackedActor* p = spawn(scene, "p", true);
    TrackedActor* c = spawn(p, "c", true);
    TrackedActor* other = spawn(scene, "other", true);
    TrackedActor* otherChild = spawn(other, "otherChild", true);
    (void)c;
    bool childDoneInHook = false;
    scripts.onCall = [&](const std::string& member) {
        if (member == "destroy" && lastTable() == "p") {
            other->destroy();
            childDoneInHook = otherChild->isDestroyed();
        }
    };
    scripts.calls.clear();
    p->destroy();
    EXPECT_TRUE(childDoneInHook);
    // other's whole subtree is done inside p's hook, before p's own child c.
    const std::vector<std::string> expected = {"p:destroy(object)", "other:destroy(object)",
                                               "otherChild:destroy(object)", "c:destroy(object)"};
    EXPECT_EQ(scripts.calls, expected);
}

TEST_F(ActorTreeTest, DestroyOwnedLeavesTheActorItselfAlive) {
    TrackedActor* p = spawn(scene, "p");
    TrackedActor* a = spawn(p, "a");
    TrackedActor* b = spawn(p, "b");
    // Only the owned actors are marked; p stays in the tree and can own new actors.
    p->destroyOwned();
    EXPECT_FALSE(p->isDestroyed());
    EXPECT_TRUE(a->isDestroyed());
    EXPECT_TRUE(b->isDestroyed());
}

TEST_F(ActorTreeTest, PurgeDeletesDestroyedSubtreesDescendantsFirst) {
    TrackedActor* a = spawn(scene, "a");
    spawn(a, "a1");
    TrackedActor* a2 = spawn(a, "a2");
    spawn(a2, "a21");
    TrackedActor* b = spawn(scene, "b");
    TrackedActor* c = spawn(scene, "c");
    TrackedActor* cGone = spawn(c, "cGone");
    a->destroy();
    cGone->destroy();

    ActorBase::removeDestroyedOwned(&root);
    // Within each destroyed subtree the order is post-order, and subtrees follow slot order.
    // Traced: a1, then a21 and a2, then a itself, then cGone under c.
    const std::vector<std::string> expected = {"a1", "a21", "a2", "a", "cGone"};
    EXPECT_EQ(deleted, expected);
    EXPECT_EQ(scene->getNumOwned(), 2);
    EXPECT_EQ(scene->getOwned(0), b);
    EXPECT_EQ(scene->getOwned(1), c);
    // c survives; only its destroyed child is deleted and its slot removed.
    EXPECT_EQ(c->getNumOwned(), 0);
}

TEST_F(ActorTreeTest, PurgeCompactsNullSlotsAtEveryLevel) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* b = spawn(scene, "b");
    TrackedActor* x = spawn(a, "x");
    TrackedActor* y = spawn(a, "y");
    TrackedActor* z = spawn(a, "z");
    // x and z leave null slots in a, then a leaves one in scene. The purge compacts a's list even
    // though a now sits under b.
    x->setOwner(b);
    z->setOwner(b);
    a->setOwner(b);
    ASSERT_EQ(scene->getNumOwned(), 2);
    ASSERT_EQ(a->getNumOwned(), 3);

    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(scene->getNumOwned(), 1);
    EXPECT_EQ(scene->getOwned(0), b);
    EXPECT_EQ(a->getNumOwned(), 1);
    EXPECT_EQ(a->getOwned(0), y);
    // b owns x, z and a, in the order they were moved.
    EXPECT_EQ(b->getNumOwned(), 3);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(ActorTreeTest, PurgeRunsNoHook) {
    TrackedActor* a = spawn(scene, "a", true);
    spawn(a, "b", true);
    a->destroy();
    scripts.calls.clear();
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_TRUE(scripts.calls.empty());
    // Both destroyed actors are deleted without a single script call.
    EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(ActorTreeTest, WeakReferencesToPurgedActorsReadNull) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* b = spawn(a, "b");
    engine::WeakRef<ActorBase> refA(a), refB(b), refScene(scene);
    a->destroy();
    EXPECT_EQ(refA.get(), a); // destroyed, not yet deleted
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(refA.get(), nullptr);
    // b was never destroyed itself, but it is deleted with its destroyed owner, so its reference
    // reads null too.
    EXPECT_EQ(refB.get(), nullptr);
    EXPECT_EQ(refScene.get(), scene);
}

TEST_F(ActorTreeTest, GameCamerasReadGoneOnceTheirActorIsPurged) {
    auto* sceneCamera = new engine::OrthographicCamera;
    auto* windowCamera = new engine::OrthographicCamera;
    scene->spawn(sceneCamera);
    scene->spawn(windowCamera);
    game.setSceneCamera(sceneCamera);
    game.setWindowCamera(windowCamera);
    EXPECT_EQ(game.getSceneCamera(), sceneCamera);
    // Reads the window camera both through the member and, later, through the getter.
    EXPECT_EQ(game.window_camera.get(), windowCamera);

    sceneCamera->destroy();
    EXPECT_EQ(game.getSceneCamera(), sceneCamera); // until the purge
    ActorBase::removeDestroyedOwned(&root);
    // Only the purged scene camera reads gone; the window camera, still alive, is unaffected.
    EXPECT_EQ(game.getSceneCamera(), nullptr);
    EXPECT_EQ(game.getWindowCamera(), windowCamera);
}

TEST_F(ActorTreeTest, DeleteOwnedTreeDeletesEverythingBelowInPostOrder) {
    TrackedActor* a = spawn(scene, "a");
    spawn(a, "a1");
    spawn(scene, "b");
    TrackedActor* moved = spawn(a, "moved");
    moved->setOwner(scene); // leaves a null slot in a
    ActorBase::deleteOwnedTree(scene);
    // moved comes last because it is at the end of scene's list; the null slot it left in a is
    // skipped.
    const std::vector<std::string> expected = {"a1", "a", "b", "moved"};
    EXPECT_EQ(deleted, expected);
    EXPECT_EQ(scene->getNumOwned(), 0);
    // scene itself survives, still under root, with an empty list.
    EXPECT_EQ(root.getOwned(0), scene);
}

TEST_F(ActorTreeTest, NullArgumentsToTheStaticWalksDoNothing) {
    ActorBase::tickTree(nullptr, 1.0f);
    ActorBase::removeDestroyedOwned(nullptr);
    ActorBase::deleteOwnedTree(nullptr);
    // None of the three walks fails or deletes anything.
    EXPECT_TRUE(deleted.empty());
}

// Scripts can build arbitrarily deep chains; nothing walks them by recursion.
TEST_F(ActorTreeTest, VeryDeepChainsAreTickedDestroyedAndPurgedWithoutRecursion) {
    // Makes a chain of kDepth + 1 plain ActorBase links below top.
    constexpr int kDepth = 100000;
    // Built from the bottom up, so each spawn's ownership check is short.
    ActorBase* bottom = new ActorBase;
    ActorBase* chain = bottom;
    for (int i = 0; i < kDepth; ++i) {
        auto* above = new ActorBase;
        above->spawn(chain);
        chain = above;
    }
    TrackedActor* top = spawn(scene, "top");
    top->spawn(chain);
    EXPECT_EQ(bottom->getRoot(), &root);
    EXPECT_EQ(bottom->getGame(), &game);
    // The world location is composed through every level; all are at the origin, so the result is
    // too.
    EXPECT_EQ(bottom->getWorldLocation(), Vector3<float>(0, 0, 0));
    ActorBase::tickTree(scene, 0.016f);
    ActorBase::removeDestroyedOwned(&root); // walks the whole live chain
    EXPECT_EQ(bottom->getRoot(), &root);
    top->destroy();
    // Marking reaches the very bottom of the chain.
    EXPECT_TRUE(bottom->isDestroyed());
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(scene->getNumOwned(), 0);
    // Only top is tracked. All the plain actors under it are deleted too, which leaves scene
    // empty.
    EXPECT_EQ(deleted, std::vector<std::string>{"top"});
}

TEST_F(ActorTreeTest, DeletingAnActorDirectlyLeavesNoDanglingLinks) {
    TrackedActor* a = spawn(scene, "a");
    TrackedActor* child = spawn(a, "child");
    delete a; // not through the purge: its slot empties, its child is orphaned
    // The slot stays, null, until the purge below.
    EXPECT_EQ(scene->getNumOwned(), 1);
    EXPECT_EQ(scene->getOwned(0), nullptr);
    EXPECT_EQ(child->getOwner(), nullptr);
    EXPECT_EQ(child->getRoot(), nullptr);
    // The orphaned child has no owner, so the test deletes it itself.
    delete child;
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(scene->getNumOwned(), 0);
}

} // namespace
