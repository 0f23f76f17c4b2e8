#pragma once
// Whole numbers that scripts pass as plain (float) numbers: converted
// without undefined behaviour, whatever the value.

#include <cmath>
#include <cstdint>

namespace engine::actions {

// Truncates toward zero; values beyond the int32 range give its nearest
// end; NaN gives 0.
inline int32_t clampToInt32(float x) {
    if (std::isnan(x)) return 0;
    // 2^31 is exact in float; every float below it truncates into range.
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(x);
}

} // namespace engine::actions
