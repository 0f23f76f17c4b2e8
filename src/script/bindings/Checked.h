#pragma once
// Checked conversions of script numbers for binding code. Lua numbers are
// single-precision floats here; converting one to an int or an index with a
// plain cast is undefined for NaN and for values outside the target range.
// These helpers make the conversion total: bad input becomes a thrown
// std::exception, which luabind turns into a Lua error carrying its text.
// `what` names the parameter or call in the message (e.g. "m4f.getRow").

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace lua {

// The number truncated toward zero. NaN throws std::range_error
// ("<what>: number expected, got nan"); values beyond the int range
// (including infinities) are clamped to INT_MIN / INT_MAX.
inline int checkedInt(float v, const char* what) {
    if (std::isnan(v)) throw std::range_error(std::string(what) + ": number expected, got nan");
    // 2^31 is exact in float; every float below it truncates into range.
    constexpr float kLimit = 2147483648.0f;
    if (v >= kLimit) return std::numeric_limits<int>::max();
    if (v <= -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The number truncated toward zero as an unsigned 32-bit value. NaN throws
// std::range_error ("<what>: number expected, got nan"); negative numbers
// give 0, numbers beyond the range (infinity included) 4294967295.
inline uint32_t checkedUnsigned(float v, const char* what) {
    if (std::isnan(v)) throw std::range_error(std::string(what) + ": number expected, got nan");
    if (!(v > 0.0f)) return 0;
    // 2^32 is exact in float; every float below it truncates into range.
    constexpr float kLimit = 4294967296.0f;
    if (v >= kLimit) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

// A 0-based index into a sequence of `size` elements, truncated toward zero.
// NaN and anything whose truncation is below 0 or `size` or more (so -0.5
// is index 0, -1 is refused) throw std::out_of_range
// ("<what>: index 5 out of range (size 3)").
inline std::size_t checkedIndex(float v, std::size_t size, const char* what) {
    const double d = std::trunc(static_cast<double>(v));
    if (!(d >= 0.0) || !(d < static_cast<double>(size))) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", d);
        throw std::out_of_range(std::string(what) + ": index " + number + " out of range (size " +
                                std::to_string(size) + ")");
    }
    return static_cast<std::size_t>(d);
}

} // namespace lua
