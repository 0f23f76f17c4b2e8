// Actions that work towards another actor: following it and moving under
// it. Targets that are destroyed, purged or never given end the action
// without being touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/FollowActorAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SetOwnerAction.h"

namespace {

using namespace engine::actions;
using actions_test::LogCapture;
using actions_test::ProbeAction;
using actions_test::Scene;

// Checks FollowActorAction and SetOwnerAction on actors spawned in the support Scene. Some tests
// drive them through an actor's action list with ticks and frames, others call start and update by
// hand. The cases trace changes to location and owner. They then check a target that is null,
// destroyed, purged by removeDestroyedOwned or below the mover in the tree; each of these ends the
// action without moving anything.
TEST(FollowActorAction, CopiesASiblingsLocationScaledAndOffset) {
    Scene scene;
    auto* target = scene.spawn();
    auto* follower = scene.spawn();
    target->location = Vector3<float>(2, 3, 4);
    // The location is the target times the third argument plus the second: (2 * 2 + 1, 3 * -1 + 1,
    // 4 * 0.5 + 1) = (5, -2, 3). A target at 0 leaves only the (1, 1, 1) offset.
    FollowActorAction follow(target, Vector3<float>(1, 1, 1), Vector3<float>(2, -1, 0.5f));
    follow.setActor(follower);
    follow.start();
    follow.update(0.0f);
    EXPECT_EQ(follower->location, Vector3<float>(5, -2, 3));
    target->location = Vector3<float>(0, 0, 0);
    follow.update(0.1f);
    EXPECT_EQ(follower->location, Vector3<float>(1, 1, 1));
    // Following has no end of its own while the target lives.
    EXPECT_FALSE(follow.isDone());
}

TEST(FollowActorAction, ExpressesAnotherBranchsPositionInTheFollowersOwnerSpace) {
    Scene scene;
    auto* left = scene.spawn();
    left->location = Vector3<float>(10, 0, 0);
    auto* target = scene.spawn(left);
    target->location = Vector3<float>(1, 2, 0); // world (11, 2, 0)
    auto* right = scene.spawn();
    right->location = Vector3<float>(0, 5, 0);
    right->scale = Vector3<float>(2, 2, 2);
    auto* follower = scene.spawn(right);
    // With only a target given, no extra offset or scale applies: (11 / 2, (2 - 5) / 2) gives 5.5
    // and -1.5.
    FollowActorAction follow(target);
    follow.setActor(follower);
    follow.start();
    follow.update(0.0f);
    // Owner space of the follower: world minus (0, 5, 0), halved.
    EXPECT_FLOAT_EQ(follower->location.x, 5.5f);
    EXPECT_FLOAT_EQ(follower->location.y, -1.5f);
    EXPECT_FLOAT_EQ(follower->location.z, 0.0f);
}

TEST(FollowActorAction, DestroyedTargetEndsItInThatUpdateAndTheSequenceGoesOn) {
    std::vector<std::string> log;
    Scene scene;
    auto* target = scene.spawn();
    auto* follower = scene.spawn();
    target->location = Vector3<float>(1, 0, 0);
    follower->addAction(new FollowActorAction(target));
    // The probe comes after the follow in the same list; the empty log after the first frame shows
    // that it waits until the follow ends.
    follower->addAction(new ProbeAction("next", 1, &log));
    scene.frame(0.1f);
    EXPECT_EQ(follower->location, Vector3<float>(1, 0, 0));
    EXPECT_TRUE(log.empty());
    target->location = Vector3<float>(7, 0, 0);
    target->destroy();
    // The follow ends in this tick, and the probe starts and updates in the same tick.
    follower->tick(0.1f);
    EXPECT_EQ(follower->location, Vector3<float>(1, 0, 0)); // no longer moved
    EXPECT_EQ(log, (std::vector<std::string>{"next:start", "next:update"}));
}

TEST(FollowActorAction, TargetPurgedBeforeTheNextUpdateReadsAsGone) {
    Scene scene;
    auto* target = scene.spawn();
    auto* follower = scene.spawn();
    auto* follow = new FollowActorAction(target);
    follower->addAction(follow);
    scene.frame(0.1f);
    // The target is destroyed after the follower's update and purged at the
    // end of that frame: the follower must never reach the deleted actor.
    target->destroy();
    engine::ActorBase::removeDestroyedOwned(&scene.root);
    // After the purge the action reports no target and is done before any further update.
    EXPECT_EQ(follow->getTarget(), nullptr);
    EXPECT_TRUE(follow->isDone());
    follower->location = Vector3<float>(3, 3, 3);
    follow->update(0.1f);
    EXPECT_EQ(follower->location, Vector3<float>(3, 3, 3));
}

TEST(FollowActorAction, NilTargetIsDoneAtOnceAndChangesNothing) {
    Scene scene;
    auto* follower = scene.spawn();
    follower->location = Vector3<float>(4, 5, 6);
    // A null target makes the action done from construction, before it is ever added.
    auto* follow = new FollowActorAction(nullptr);
    EXPECT_TRUE(follow->isDone());
    follower->addAction(follow);
    follower->tick(0.1f);
    EXPECT_EQ(follower->location, Vector3<float>(4, 5, 6));
}

// With no actor but a live target, updates keep it running.
TEST(FollowActorAction, WithoutAnActorNeverEndsWhileTheTargetLives) {
    Scene scene;
    auto* target = scene.spawn();
    FollowActorAction follow(target);
    follow.start();
    for (int i = 0; i < 5; ++i)
        follow.update(1.0f);
    EXPECT_FALSE(follow.isDone());
}

TEST(SetOwnerAction, MovesTheActorUnderTheTargetOnceAndIsDone) {
    Scene scene;
    auto* mover = scene.spawn();
    auto* target = scene.spawn();
    // Not done before its first update; one tick reparents the mover, clears the target and ends
    // the action.
    auto* action = new SetOwnerAction(target);
    mover->addAction(action);
    EXPECT_FALSE(action->isDone());
    mover->tick(0.0f);
    EXPECT_EQ(mover->getOwner(), target);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_TRUE(action->isDone());
}

TEST(SetOwnerAction, WithoutAnActorKeepsItsTarget) {
    Scene scene;
    auto* target = scene.spawn();
    SetOwnerAction action(target);
    action.start();
    // Without an actor there is nothing to move, so the target is kept and the action stays
    // pending.
    action.update(1.0f);
    EXPECT_EQ(action.getTarget(), target);
    EXPECT_FALSE(action.isDone());
}

TEST(SetOwnerAction, DestroyedOrPurgedTargetIsDroppedWithoutMovingTheActor) {
    Scene scene;
    auto* mover = scene.spawn();
    auto* destroyed = scene.spawn();
    auto* purged = scene.spawn();
    SetOwnerAction toDestroyed(destroyed);
    SetOwnerAction toPurged(purged);
    toDestroyed.setActor(mover);
    toPurged.setActor(mover);
    destroyed->destroy();
    purged->destroy();
    toDestroyed.update(0.0f); // sees the flag
    engine::ActorBase::removeDestroyedOwned(&scene.root);
    toPurged.update(0.0f); // sees a deleted target
    EXPECT_TRUE(toDestroyed.isDone());
    EXPECT_TRUE(toPurged.isDone());
    // Neither action moved the mover away from the root.
    EXPECT_EQ(mover->getOwner(), &scene.root);
}

// Making the mover's child its owner would put the mover under itself. The move is refused with a
// logged line, the action ends, and both owners stay as they were.
TEST(SetOwnerAction, RefusedOwnerBelowTheActorEndsTheActionAndLeavesTheTree) {
    LogCapture log;
    Scene scene;
    auto* mover = scene.spawn();
    auto* below = scene.spawn(mover);
    auto* action = new SetOwnerAction(below);
    mover->addAction(action);
    mover->tick(0.0f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(mover->getOwner(), &scene.root);
    EXPECT_EQ(below->getOwner(), mover);
    EXPECT_FALSE(log.lines.empty());
}

TEST(SetOwnerAction, NilTargetIsDoneAtOnce) {
    Scene scene;
    auto* mover = scene.spawn();
    // A null target is done without any update, and the update below leaves the mover under the
    // root.
    SetOwnerAction action(nullptr);
    action.setActor(mover);
    EXPECT_TRUE(action.isDone());
    action.update(0.0f);
    EXPECT_EQ(mover->getOwner(), &scene.root);
}

} // namespace
