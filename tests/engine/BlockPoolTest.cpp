#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/actions/InterpAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/SequenceAction.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZV_TEST_ASAN)
#define ZV_TEST_ASAN 1
#endif
#ifdef ZV_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using engine::BlockPool;

uintptr_t address(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// Blocks of mixed sizes made one after another lie one after another, each
// aligned, none overlapping another, across several chunks.
TEST(BlockPool, BlocksMadeTogetherLieTogetherAndNeverOverlap) {
    BlockPool pool;
    const size_t sizes[] = {1, 8, 16, 17, 100, 128, 136, 500, 512};
    struct Block {
        unsigned char* p;
        size_t size;
    };
    std::vector<Block> blocks;
    size_t breaks = 0; // places where a block does not follow its predecessor
    for (int round = 0; round < 400; ++round)
        for (size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(pool.allocate(size));
            EXPECT_EQ(address(p) % BlockPool::kGranule, 0u);
            if (!blocks.empty()) {
                const size_t granule = BlockPool::kGranule;
                const size_t previous = (blocks.back().size + granule - 1) / granule * granule;
                if (address(p) != address(blocks.back().p) + previous) ++breaks;
            }
            std::memset(p, static_cast<int>(blocks.size() & 0xff), size);
            blocks.push_back({p, size});
        }
    // Only where a new chunk begins.
    EXPECT_EQ(breaks, pool.chunkCount() - 1);
    EXPECT_GT(pool.chunkCount(), 1u);
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t k = 0; k < blocks[i].size; ++k)
            ASSERT_EQ(blocks[i].p[k], static_cast<unsigned char>(i & 0xff)) << "block " << i;
    for (const Block& block : blocks)
        pool.release(block.p, block.size);
}

// A freed block serves the next request of its size class (most recently
// freed first) and no other class; requests beyond the largest class and
// null releases pass through.
TEST(BlockPool, FreedBlocksAreReusedWithinTheirSizeClass) {
    BlockPool pool;
    const size_t g = BlockPool::kGranule;
    // a and b share the class of 5 granules; c is in the next class up.
    void* a = pool.allocate(4 * g + 1);
    void* b = pool.allocate(5 * g);
    void* c = pool.allocate(5 * g + 1);
    pool.release(a, 4 * g + 1);
    pool.release(b, 5 * g);
    void* next = pool.allocate(5 * g + 1);
    EXPECT_NE(next, a);
    EXPECT_NE(next, b);
    EXPECT_EQ(pool.allocate(4 * g + 2), b);
    EXPECT_EQ(pool.allocate(5 * g), a);
    void* large = pool.allocate(BlockPool::kMaxBlock + 1);
    std::memset(large, 1, BlockPool::kMaxBlock + 1);
    pool.release(large, BlockPool::kMaxBlock + 1);
    pool.release(nullptr, 16);
    pool.release(c, 5 * g + 1);
    pool.release(next, 5 * g + 1);
}

#ifdef ZV_TEST_ASAN
TEST(BlockPool, FreedBlocksAndUnusedSpaceArePoisoned) {
    BlockPool pool;
    auto* p = static_cast<char*>(pool.allocate(32));
    EXPECT_FALSE(__asan_address_is_poisoned(p + 31));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 32));
    pool.release(p, 32);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 31));
    EXPECT_EQ(pool.allocate(32), p);
    EXPECT_FALSE(__asan_address_is_poisoned(p + 31));
    pool.release(p, 32);
}
#endif

// Actions deleted through a base pointer go back to the class their own
// size belongs to; a container's children array comes from the pool too.
TEST(BlockPool, ActionsComeFromTheSharedPool) {
    if (!BlockPool::usesSharedPool()) GTEST_SKIP() << "the shared pool is bypassed in this build";
    using namespace engine::actions;
    Action* move = new MoveAction(1.0f, InterpAction::Lerp, Vector3<float>(1, 2, 3));
    auto* sequence = new SequenceAction();
    sequence->addAction(move);
    void* moveBlock = move;
    void* sequenceBlock = sequence;
    delete sequence; // deletes the move through its base
    // Both blocks serve the next two actions of those sizes (the two classes
    // may be one).
    Action* again = new MoveAction(2.0f, InterpAction::Lerp, Vector3<float>());
    auto* sequenceAgain = new SequenceAction();
    const std::set<void*> before{moveBlock, sequenceBlock};
    const std::set<void*> after{again, sequenceAgain};
    EXPECT_EQ(after, before);
    delete again;
    delete sequenceAgain;
}

} // namespace
