#pragma once
// Scalar helpers in float (clampi in int).

#include <algorithm>

// The maximum of (the minimum of v and max) and min, so min wins when
// min > max. A NaN v gives NaN; a NaN bound is ignored.
inline float clampf(float v, float min, float max) {
    return std::max(std::min(v, max), min);
}

// The same in integers.
inline int clampi(int v, int min, int max) {
    return std::max(std::min(v, max), min);
}

// a + (b - a) t; the parameter comes first.
inline float lerpf(float t, float a, float b) {
    return a + (b - a) * t;
}

// a + (b - a) t t (3 - 2 t): smoothstep between a and b.
inline float smoothf(float t, float a, float b) {
    return a + (b - a) * t * t * (3 - 2 * t);
}

// x mapped from the range a0..a1 onto b0..b1, not clamped:
// b0 + (b1 - b0) (x - a0) / (a1 - a0). An empty source range (a1 == a0)
// divides by zero (infinity or NaN).
inline float reprojectf(float x, float a0, float a1, float b0, float b1) {
    return b0 + (b1 - b0) * (x - a0) / (a1 - a0);
}
