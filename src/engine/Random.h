#pragma once
// Random numbers from the C library generator (rand/srand), shared by the
// particle systems and the sound service.

// A value in [min, max]: rand() * (max - min) * 2^-31 + min, in single
// precision and in that order.
float randomFloat(float min, float max);

// A value in [min, max]: min + rand() % (max - min + 1). An empty or single
// range (max <= min) gives min; the width is computed in 64 bits, so any pair
// of ints is safe. Every call draws once from the generator.
int randomInt(int min, int max);

// Seeds the generator (srand).
void seedRandom(int seed);
