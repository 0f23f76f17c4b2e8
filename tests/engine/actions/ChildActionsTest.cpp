// The child list of container actions: order, growth past the one child it
// holds in itself, and exchanging lists of every size.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/actions/ChildActions.h"

namespace {

using engine::actions::Action;
using engine::actions::ChildActions;

// Stand-ins: the list never follows its pointers.
Action* fake(size_t i) {
    return reinterpret_cast<Action*>(uintptr_t(0x1000) + 8 * i);
}

void fill(ChildActions& list, size_t count, size_t first) {
    for (size_t i = 0; i < count; ++i)
        list.push_back(fake(first + i));
}

// What the list holds, by index and by iteration (which must agree).
std::vector<Action*> contents(const ChildActions& list) {
    std::vector<Action*> byIndex, byIteration(list.begin(), list.end());
    for (size_t i = 0; i < list.size(); ++i)
        byIndex.push_back(list[i]);
    EXPECT_EQ(byIndex, byIteration);
    return byIndex;
}

std::vector<Action*> expected(size_t count, size_t first) {
    std::vector<Action*> v;
    for (size_t i = 0; i < count; ++i)
        v.push_back(fake(first + i));
    return v;
}

const size_t kSizes[] = {0, 1, 2, 3, 4, 5, 17, 300};

TEST(ChildActions, KeepsTheOrderOfAppendingAtEverySize) {
    for (size_t count : kSizes) {
        ChildActions list;
        fill(list, count, 0);
        EXPECT_EQ(list.size(), count);
        EXPECT_EQ(list.empty(), count == 0);
        EXPECT_EQ(contents(list), expected(count, 0)) << count;
    }
}

// Every pair of sizes, so that a list held in itself is exchanged with
// one in a block and both kinds with their own kind; each list then grows
// from what it received, and both release what they hold (the leak checker
// of the sanitizer build sees a block left behind).
TEST(ChildActions, SwapExchangesListsOfEverySize) {
    for (size_t a : kSizes) {
        for (size_t b : kSizes) {
            ChildActions first, second;
            fill(first, a, 0);
            fill(second, b, 1000);
            first.swap(second);
            EXPECT_EQ(contents(first), expected(b, 1000)) << a << " / " << b;
            EXPECT_EQ(contents(second), expected(a, 0)) << a << " / " << b;
            fill(first, 3, 1000 + b);
            fill(second, 3, a);
            EXPECT_EQ(contents(first), expected(b + 3, 1000)) << a << " / " << b;
            EXPECT_EQ(contents(second), expected(a + 3, 0)) << a << " / " << b;
        }
    }
}

} // namespace
