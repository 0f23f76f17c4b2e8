/*
 * WeakRef points at an Anchored object and reads null once that object is deleted or releases its
 * anchor. A default or null WeakRef reads null, reset clears it, and refs compare equal when both
 * read the same target or both read null. A copy of an Anchored object is tracked separately from
 * the original.
 */
#include <gtest/gtest.h>

#include "engine/WeakRef.h"

namespace {

struct Node : engine::Anchored {
    explicit Node(int v) : value(v) {}
    int value;
};

struct EarlyRelease : engine::Anchored {
    explicit EarlyRelease(engine::WeakRef<EarlyRelease>* probe) : m_probe(probe) {}
    ~EarlyRelease() {
        // Releasing the anchor first makes weak refs read null for the rest of the destructor, so
        // teardown code cannot reach the half-destroyed object through them.
        releaseAnchor();
        seenDuringTeardown = m_probe->get();
    }
    engine::WeakRef<EarlyRelease>* m_probe;
    static inline EarlyRelease* seenDuringTeardown = nullptr;
};

TEST(WeakRef, ReadsNullOnceTheTargetIsDeleted) {
    auto* node = new Node(7);
    engine::WeakRef<Node> a(node), b;
    b = node;
    EXPECT_EQ(a.get(), node);
    EXPECT_EQ(b->value, 7);
    EXPECT_TRUE(a == b);
    delete node;
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_FALSE(b);
    EXPECT_TRUE(a == engine::WeakRef<Node>());
}

TEST(WeakRef, CopiesOfTheTargetHaveTheirOwnIdentity) {
    Node original(1);
    engine::WeakRef<Node> ref(&original);
    {
        // A copy does not take over the original's anchor, so destroying it leaves refs to the
        // original intact.
        Node copy(original);
        engine::WeakRef<Node> toCopy(&copy);
        EXPECT_EQ(toCopy.get(), &copy);
    }
    EXPECT_EQ(ref.get(), &original);
}

TEST(WeakRef, ReleasedAnchorHidesAnObjectBeingTornDown) {
    engine::WeakRef<EarlyRelease> probe;
    auto* object = new EarlyRelease(&probe);
    probe = object;
    // Preset to the object so that a null afterwards proves the destructor wrote what the ref
    // read.
    EarlyRelease::seenDuringTeardown = object;
    delete object;
    EXPECT_EQ(EarlyRelease::seenDuringTeardown, nullptr);
    EXPECT_EQ(probe.get(), nullptr);
}

TEST(WeakRef, NullAndResetAreSafe) {
    engine::WeakRef<Node> ref(nullptr);
    EXPECT_EQ(ref.get(), nullptr);
    Node n(3);
    ref = &n;
    ref.reset();
    EXPECT_EQ(ref.get(), nullptr);
}

} // namespace
