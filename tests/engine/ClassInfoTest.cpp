/*
 * Exercises the class registry on a five-class hierarchy declared here: kind and exact tests and
 * casts through class_base pointers, null handling, pre-order numbering, name and parent links,
 * and the wrapping IdCounter. Each ZV_DECLARE_CLASS and ZV_DEFINE_CLASS pair links its class into
 * one process-wide tree under the named parent, so the tree also holds every other class
 * registered in the binary. That is why the assertions check relations between ids and ranges, not
 * absolute ids, except the root's 0. In that numbering each node's [firstId, lastId] range covers
 * exactly its own subtree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "engine/ClassInfo.h"

namespace {

// A small hierarchy of our own, linked into the process-wide tree:
//   Animal -> Bird -> Penguin, Animal -> Fish; Rock directly under class_base.
class Animal : public engine::class_base {
    ZV_DECLARE_CLASS()
};
class Bird : public Animal {
    ZV_DECLARE_CLASS()
};
class Penguin : public Bird {
    ZV_DECLARE_CLASS()
};
class Fish : public Animal {
    ZV_DECLARE_CLASS()
};
class Rock : public engine::class_base {
    ZV_DECLARE_CLASS()
};

ZV_DEFINE_CLASS(Animal, engine::class_base, "Animal")
ZV_DEFINE_CLASS(Bird, Animal, "Bird")
ZV_DEFINE_CLASS(Penguin, Bird, "Penguin")
ZV_DEFINE_CLASS(Fish, Animal, "Fish")
ZV_DEFINE_CLASS(Rock, engine::class_base, "Rock")

using engine::ClassInfo;

// Visits a node, then its whole subtree through firstChild, then moves on to nextSibling:
// depth-first pre-order, the order the ids are expected to follow.
void walk(const ClassInfo* node, const std::function<void(const ClassInfo*)>& visit) {
    for (; node; node = node->nextSibling()) {
        visit(node);
        walk(node->firstChild(), visit);
    }
}

TEST(ClassInfo, KindOfAndExactTestsFollowTheHierarchy) {
    Penguin penguin;
    Fish fish;
    Rock rock;
    Bird bird;

    EXPECT_TRUE(engine::isKindOf<Animal>(&penguin));
    EXPECT_TRUE(engine::isKindOf<Bird>(&penguin));
    EXPECT_TRUE(engine::isKindOf<engine::class_base>(&rock));
    EXPECT_FALSE(engine::isKindOf<Bird>(&fish));
    EXPECT_FALSE(engine::isKindOf<Animal>(&rock));
    EXPECT_FALSE(engine::isKindOf<Penguin>(&bird)); // a base is not of a derived kind

    EXPECT_TRUE(engine::isExactly<Bird>(&bird));
    // isExactly fails for a subclass instance: only the object's own class matches.
    EXPECT_FALSE(engine::isExactly<Bird>(&penguin));

    EXPECT_EQ(engine::kindCast<Bird>(static_cast<engine::class_base*>(&penguin)), &penguin);
    EXPECT_EQ(engine::kindCast<Bird>(static_cast<engine::class_base*>(&fish)), nullptr);
    EXPECT_EQ(engine::exactCast<Penguin>(static_cast<engine::class_base*>(&penguin)), &penguin);
    // exactCast returns the pointer only when the class matches exactly, so a Bird cast of a
    // Penguin is null even though kindCast<Bird> succeeds.
    EXPECT_EQ(engine::exactCast<Bird>(static_cast<engine::class_base*>(&penguin)), nullptr);
}

TEST(ClassInfo, NullObjectFailsEveryTest) {
    engine::class_base* none = nullptr;
    EXPECT_FALSE(engine::isKindOf<engine::class_base>(none));
    EXPECT_FALSE(engine::isExactly<engine::class_base>(none));
    EXPECT_EQ(engine::kindCast<Animal>(none), nullptr);
    EXPECT_EQ(engine::exactCast<Animal>(none), nullptr);
}

// Tests discriminate from the very first use: nobody has to call
// buildRegistry first, and calling it later changes nothing.
TEST(ClassInfo, TestsDiscriminateBeforeAnyExplicitNumbering) {
    Rock rock;
    // This query runs before this test calls buildRegistry and must already give the right answer.
    EXPECT_FALSE(engine::isExactly<Penguin>(&rock));
    const int32_t before = Rock::staticClassInfo().firstId();
    ClassInfo::buildRegistry();
    ClassInfo::buildRegistry();
    // Two more builds leave Rock's id unchanged, so ids read earlier stay valid.
    EXPECT_EQ(Rock::staticClassInfo().firstId(), before);
}

TEST(ClassInfo, TreeIsNumberedInPreOrder) {
    const ClassInfo& root = engine::class_base::staticClassInfo();
    EXPECT_EQ(root.firstId(), 0);
    EXPECT_EQ(root.lastId(), ClassInfo::nodeCount() - 1);
    EXPECT_STREQ(root.name(), "class_base");

    // Every id is used once; a node's subtree is exactly the ids in its range.
    std::set<int32_t> ids;
    int count = 0;
    walk(&root, [&](const ClassInfo* node) {
        ++count;
        ids.insert(node->firstId());
        EXPECT_LE(node->firstId(), node->lastId()) << node->name();
        if (!node->firstChild()) {
            // A leaf's range is only its own id.
            EXPECT_EQ(node->firstId(), node->lastId()) << node->name();
        }
        for (const ClassInfo* child = node->firstChild(); child; child = child->nextSibling()) {
            // Each child's range nests inside its parent's and starts after the parent's own id;
            // together with unique ids from 0 to count - 1, this is exactly pre-order numbering.
            EXPECT_GT(child->firstId(), node->firstId());
            EXPECT_LE(child->lastId(), node->lastId());
        }
    });
    EXPECT_EQ(count, ClassInfo::nodeCount());
    EXPECT_EQ(static_cast<int>(ids.size()), count);
    EXPECT_EQ(*ids.rbegin(), count - 1);

    const ClassInfo& animal = Animal::staticClassInfo();
    // Animal's range is itself plus three descendants, whatever position Animal has in the tree.
    EXPECT_EQ(animal.lastId() - animal.firstId(), 3); // Bird, Penguin, Fish below it
    // Penguin is Bird's only child, so in pre-order its id comes right after Bird's.
    EXPECT_EQ(Penguin::staticClassInfo().firstId(), Bird::staticClassInfo().firstId() + 1);
}

TEST(ClassInfo, NodesCarryTheirNamesAndParentLinks) {
    std::set<std::string> childrenOfAnimal;
    for (const ClassInfo* c = Animal::staticClassInfo().firstChild(); c; c = c->nextSibling())
        childrenOfAnimal.insert(c->name());
    EXPECT_EQ(childrenOfAnimal, (std::set<std::string>{"Bird", "Fish"}));
    // An instance's getClassInfo gives the address of the class's static info object.
    EXPECT_EQ(Penguin().getClassInfo(), &Penguin::staticClassInfo());
}

TEST(IdCounter, CountsFromOneAndWrapsPastTheLargestId) {
    engine::IdCounter counter;
    // A default counter hands out 1 first; peek shows the next value without using it up.
    EXPECT_EQ(counter.next(), 1);
    EXPECT_EQ(counter.next(), 2);
    EXPECT_EQ(counter.next(), 3);
    EXPECT_EQ(counter.peek(), 4);

    engine::IdCounter high(INT32_MAX - 1);
    EXPECT_EQ(high.next(), INT32_MAX - 1);
    EXPECT_EQ(high.next(), INT32_MAX);
    // Past INT32_MAX the counter wraps to INT32_MIN and keeps counting upward.
    EXPECT_EQ(high.next(), INT32_MIN);
    EXPECT_EQ(high.next(), INT32_MIN + 1);
}

} // namespace
