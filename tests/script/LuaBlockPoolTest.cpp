// The Lua state's small-block pool: the allocator rules Lua relies on, for
// blocks on either side of the pool's largest size and across it, blocks
// that stay apart under churn (the reserved range running out included),
// and a state living on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "script/LuaBlockPool.h"
#include "script/LuaState.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ASAN 1
#endif
#endif

namespace {

using lua::LuaBlockPool;

constexpr size_t kLargest = LuaBlockPool::kLargestBlock;

void fill(void* block, size_t size, unsigned char seed) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holds(const void* block, size_t size, unsigned char seed) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

// A block made at one size and resized to another: a shrinking block stays
// where it is, a growing one keeps its bytes, and either is freed by size 0
// whichever side of the pool's largest size it started or ended on.
TEST(LuaBlockPool, ResizingKeepsTheRulesAcrossThePoolBoundary) {
    struct Case {
        size_t from, to;
    };
    const Case cases[] = {
        {1, 1},                       {8, 16},
        {16, 17},                     {24, 8},
        {100, 250},                   {kLargest, kLargest},
        {kLargest, kLargest + 1},     {kLargest + 1, kLargest},
        {4000, 24},                   {24, 4000},
        {kLargest - 1, 1},            {4000, 5000},
        {5000, 4000},                 {kLargest + 8, kLargest + 16},
    };
    LuaBlockPool pool;
    // Size 0 of no block (an empty table's parts) is no block.
    EXPECT_EQ(pool.reallocate(nullptr, 0, 0), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        void* block = pool.reallocate(nullptr, 0, c.from);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(pool.owns(block), c.from <= kLargest);
        fill(block, c.from, static_cast<unsigned char>(c.from));
        void* resized = pool.reallocate(block, c.from, c.to);
        ASSERT_NE(resized, nullptr);
        if (c.to <= c.from) {
            EXPECT_EQ(resized, block);
        }
        EXPECT_TRUE(holds(resized, std::min(c.from, c.to), static_cast<unsigned char>(c.from)));
        // The block is usable at its new size, then again after a shrink.
        fill(resized, c.to, 3);
        void* shrunk = pool.reallocate(resized, c.to, 1);
        EXPECT_EQ(shrunk, resized);
        EXPECT_TRUE(holds(shrunk, 1, 3));
        EXPECT_EQ(pool.reallocate(shrunk, 1, 0), nullptr);
    }
    EXPECT_EQ(pool.reallocate(nullptr, 0, 0), nullptr);
}

// Many blocks alive at once, resized and freed in a fixed pseudo-random
// order, in a pool whose range holds only two chunks (so it runs out and
// malloc takes over): every block keeps its own bytes.
TEST(LuaBlockPool, BlocksStayApartUnderChurnAndWhenTheRangeRunsOut) {
    LuaBlockPool pool(2 * LuaBlockPool::kChunkBytes);
    struct Live {
        void* block;
        size_t size;
        unsigned char seed;
    };
    std::vector<Live> live;
    uint32_t random = 12345;
    auto next = [&random]() {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    size_t owned = 0, fromMalloc = 0;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t pick = next();
        if (live.empty() || pick % 3 != 0) {
            const size_t size = 1 + next() % (next() % 8 == 0 ? 2000 : kLargest);
            Live made{pool.reallocate(nullptr, 0, size), size, static_cast<unsigned char>(step)};
            ASSERT_NE(made.block, nullptr);
            fill(made.block, made.size, made.seed);
            (pool.owns(made.block) ? owned : fromMalloc) += 1;
            live.push_back(made);
            continue;
        }
        Live& chosen = live[next() % live.size()];
        ASSERT_TRUE(holds(chosen.block, chosen.size, chosen.seed)) << "step " << step;
        if (pick % 2) {
            const size_t size = 1 + next() % 600;
            chosen.block = pool.reallocate(chosen.block, chosen.size, size);
            ASSERT_NE(chosen.block, nullptr);
            chosen.size = size;
            fill(chosen.block, chosen.size, chosen.seed);
        } else {
            pool.reallocate(chosen.block, chosen.size, 0);
            chosen = live.back();
            live.pop_back();
        }
    }
    EXPECT_GT(owned, 0u);
    EXPECT_GT(fromMalloc, 1000u); // the range ran out
    for (const Live& l : live) {
        EXPECT_TRUE(holds(l.block, l.size, l.seed));
        pool.reallocate(l.block, l.size, 0);
    }
}

// Freed blocks come back lowest address first, whatever order they were
// freed in, and across chunks: what the collector frees is handed out again
// in address order, so the values made next lie one after the other. For
// every block size the pool has (a freed block's place in its chunk is
// worked out from its address and its size: a wrong place frees another
// block).
TEST(LuaBlockPool, NewBlocksComeFromTheLowestFreeAddress) {
    LuaBlockPool pool;
    std::vector<size_t> sizes = {96, kLargest};
    for (size_t size = 1; size < kLargest; size += 16)
        sizes.push_back(size);
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        // Three chunks' worth of blocks, then every third one freed, from
        // the middle outwards.
        const size_t count = 3 * LuaBlockPool::kChunkBytes / ((size + 15) / 16 * 16);
        std::vector<void*> blocks;
        for (size_t i = 0; i < count; ++i)
            blocks.push_back(pool.reallocate(nullptr, 0, size));
        ASSERT_TRUE(std::is_sorted(blocks.begin(), blocks.end()));
        std::vector<void*> freed;
        for (size_t step = 0; step < count / 2; step += 3)
            for (size_t i : {count / 2 + step, count / 2 - step})
                if (i % 3 == 0 && std::find(freed.begin(), freed.end(), blocks[i]) == freed.end())
                    freed.push_back(blocks[i]);
        for (void* block : freed)
            pool.reallocate(block, size, 0);
        std::sort(freed.begin(), freed.end());
        for (void* expected : freed)
            EXPECT_EQ(pool.reallocate(nullptr, 0, size), expected);
        // Then fresh blocks above the rest.
        void* fresh = pool.reallocate(nullptr, 0, size);
        EXPECT_GT(fresh, blocks.back());
        blocks.push_back(fresh);
        for (void* block : blocks)
            pool.reallocate(block, size, 0);
    }
}

// A state on a pool too small for its heap: scripts run, collect and close.
TEST(LuaBlockPool, AStateRunsOnAPoolThatRunsOut) {
    LuaBlockPool pool(LuaBlockPool::kChunkBytes);
    lua_State* L = lua_newstate(lua::allocate, &pool);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    const char* chunk = R"lua(
        local t, s = {}, 0
        for i = 1, 20000 do t[i] = { i, tostring(i), function() return i end } end
        for i = 1, #t, 3 do t[i] = nil end
        collectgarbage()
        for i = 1, 20000 do
            if t[i] and t[i][3]() == i and t[i][2] == tostring(i) then s = s + 1 end
        end
        return s
    )lua";
    ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tointeger(L, -1), 13333);
    lua_close(L);
}

// A pool block used after it was freed is reported as malloc's would be.
TEST(LuaBlockPoolDeathTest, UseAfterFreeIsReported) {
#ifdef ZV_TEST_ASAN
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            LuaBlockPool pool;
            auto* block = static_cast<volatile char*>(pool.reallocate(nullptr, 0, 40));
            ASSERT_TRUE(pool.owns(const_cast<char*>(block)));
            pool.reallocate(const_cast<char*>(block), 40, 0);
            block[3] = 1;
        },
        "use-after-poison");
#else
    GTEST_SKIP() << "needs AddressSanitizer";
#endif
}

} // namespace
