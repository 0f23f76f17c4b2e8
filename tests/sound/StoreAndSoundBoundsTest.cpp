// The player's stores and the sound decoder accept the largest input their
// bounds allow and refuse one more (the benchmark input_bounds_bench prints
// the time and memory of each case).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/StoreBombs.h"
#include "system/SystemLog.h"

namespace {

TEST(StoreAndSoundBounds, EachReaderAcceptsItsBoundsAndRefusesOneMore) {
    // The decoder's failure lines go to standard output.
    for (const bombs::Bomb& bomb : bombs::storeAndSoundBombs()) {
        SCOPED_TRACE(bomb.name);
        const bombs::Bytes input = bomb.make();
        ASSERT_FALSE(input.empty());
        EXPECT_EQ(bomb.load(input), bomb.loads);
    }
}

} // namespace
