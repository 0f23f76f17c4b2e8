#pragma once
// ColorOffset<T>: a signed, unclamped colour difference (ColorOffset<float>),
// the operand of Color's arithmetic. Its own arithmetic never clamps. The
// argument-less constructor gives (0, 0, 0, 0).

#include <type_traits>

template <typename T>
struct ColorOffset {
    static_assert(std::is_floating_point_v<T>, "ColorOffset holds floating channels");

    T r;
    T g;
    T b;
    T a;

    ColorOffset() : r(0), g(0), b(0), a(0) {}
    ColorOffset(T r_, T g_, T b_, T a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Per channel, alpha included.
    ColorOffset operator+(const ColorOffset& o) const {
        return ColorOffset(r + o.r, g + o.g, b + o.b, a + o.a);
    }
    ColorOffset operator-(const ColorOffset& o) const {
        return ColorOffset(r - o.r, g - o.g, b - o.b, a - o.a);
    }
    ColorOffset operator*(const ColorOffset& o) const {
        return ColorOffset(r * o.r, g * o.g, b * o.b, a * o.a);
    }
    ColorOffset operator/(const ColorOffset& o) const {
        return ColorOffset(r / o.r, g / o.g, b / o.b, a / o.a);
    }

    // Applied to all four channels.
    ColorOffset operator+(T s) const { return ColorOffset(r + s, g + s, b + s, a + s); }
    ColorOffset operator-(T s) const { return ColorOffset(r - s, g - s, b - s, a - s); }
    ColorOffset operator*(T s) const { return ColorOffset(r * s, g * s, b * s, a * s); }
    ColorOffset operator/(T s) const { return ColorOffset(r / s, g / s, b / s, a / s); }

    // Numeric comparison of all four channels.
    bool operator==(const ColorOffset& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    bool operator!=(const ColorOffset& o) const { return !(*this == o); }
};
