#pragma once
// Element arithmetic shared by the vector, matrix and colour templates.
//
// Floating-point elements use plain IEEE arithmetic and the single-precision
// library functions for float (sqrtf, sinf, cosf, acosf), the double ones for
// double. Integer elements never invoke undefined behaviour or trap, whatever
// values a script supplies:
//   - +, -, *, unary minus wrap modulo 2^32 (computed in unsigned);
//   - division by 0 gives 0, and INT_MIN / -1 wraps to INT_MIN;
//   - float results converted back to int (lengths, angles, rotations) give 0
//     when the float is NaN or outside the int range.

#include <cmath>
#include <limits>
#include <type_traits>

namespace engine::math {

// The floating type an element type computes its lengths and angles in:
// float for float and for integers, double for double.
template <typename T>
struct FloatOf {
    using type = float;
};
template <>
struct FloatOf<double> {
    using type = double;
};
template <typename T>
using FloatOfT = typename FloatOf<T>::type;

// Truncates toward zero; NaN and values whose integer part does not fit in
// an int give 0. The range check runs in float so the conversion is never UB.
inline int truncToInt(float x) {
    // -2^31 is exactly representable; the next float below it is out of range,
    // and 2^31 itself is the first float above the int range.
    if (x >= -2147483648.0f && x < 2147483648.0f) return static_cast<int>(x);
    return 0;
}

inline int truncToInt(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int>(x);
    return 0;
}

template <typename T>
T add(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) >= sizeof(int), "narrow integers would promote to int");
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
    } else {
        return a + b;
    }
}

template <typename T>
T sub(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) >= sizeof(int), "narrow integers would promote to int");
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
    } else {
        return a - b;
    }
}

template <typename T>
T mul(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) >= sizeof(int), "narrow integers would promote to int");
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
    } else {
        return a * b;
    }
}

template <typename T>
T negate(T a) {
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(U(0) - static_cast<U>(a));
    } else {
        return -a;
    }
}

// Integer division truncates toward zero; a zero divisor gives 0.
template <typename T>
T divide(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        if (b == 0) return 0;
        if constexpr (std::is_signed_v<T>) {
            if (b == -1) return negate(a);
        }
        return a / b;
    } else {
        return a / b;
    }
}

inline float sqrtOf(float x) {
    return sqrtf(x);
}
inline double sqrtOf(double x) {
    return std::sqrt(x);
}
inline float sinOf(float x) {
    return sinf(x);
}
inline double sinOf(double x) {
    return std::sin(x);
}
inline float cosOf(float x) {
    return cosf(x);
}
inline double cosOf(double x) {
    return std::cos(x);
}
inline float acosOf(float x) {
    return acosf(x);
}
inline double acosOf(double x) {
    return std::acos(x);
}

// Converts a length or angle computed in FloatOfT<T> back to T.
template <typename T>
T fromFloat(FloatOfT<T> x) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(truncToInt(x));
    else
        return x;
}

// The length belonging to a squared length. Integers: sqrtf of the value as
// float, truncated; a negative (wrapped) square gives 0.
template <typename T>
T lengthFromSquare(T squared) {
    return fromFloat<T>(sqrtOf(static_cast<FloatOfT<T>>(squared)));
}

// 1 / length in T. Integers: 1 for length 1, 0 otherwise (also for length 0).
template <typename T>
T reciprocal(T length) {
    return divide(T(1), length);
}

} // namespace engine::math
