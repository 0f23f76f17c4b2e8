#include "engine/Random.h"

#include <cstdint>
#include <cstdlib>

float randomFloat(float min, float max) {
    const float scale = 1.0f / 2147483648.0f; // 2^-31, exact
    return static_cast<float>(std::rand()) * (max - min) * scale + min;
}

int randomInt(int min, int max) {
    // One draw on every path, so callers' sequences of draws stay in step
    // whatever the ranges are.
    const int64_t draw = std::rand();
    if (max <= min)
        return min;
    const int64_t width = static_cast<int64_t>(max) - static_cast<int64_t>(min) + 1;
    return static_cast<int>(static_cast<int64_t>(min) + draw % width);
}

void seedRandom(int seed) { std::srand(static_cast<unsigned>(seed)); }
