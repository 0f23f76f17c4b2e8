#pragma once
// Color<T>: a colour with alpha, as Color<float> (channels 0 to 1) or
// Color<unsigned char> (channels 0 to 255). The argument-less constructors
// give (0, 0, 0, 0).
//
// Clamping to [0, 1] takes the minimum with 1 first and the maximum with 0
// second (std::min, then std::max); a NaN channel stays NaN.

#include "engine/math/ColorOffset.h"
#include "engine/math/ElementMath.h"

#include <algorithm>

template <typename T>
struct Color;

namespace engine::math {

// Clamps to [0, 1]: min with 1, then max with 0; NaN stays NaN.
inline float clampUnit(float v) {
    return std::max(std::min(v, 1.0f), 0.0f);
}

// The integer part of x * 255 (truncated toward zero, not rounded, not
// clamped), kept as its low eight bits: 1.0 gives 255, 0.999 gives 254, 1.5
// gives 126 (382) and -0.5 gives 129 (-127). NaN and products outside the int
// range give 0.
inline unsigned char unitToByte(float x) {
    return static_cast<unsigned char>(static_cast<unsigned>(truncToInt(x * 255.0f)) & 0xffu);
}

// 1 / 255 in single precision.
constexpr float kByteToUnit = 0.003921569f;

} // namespace engine::math

template <>
struct Color<unsigned char> {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;

    Color() : r(0), g(0), b(0), a(0) {}
    // Each channel keeps the low eight bits of the integer (no clamping):
    // 256 gives 0, -1 gives 255.
    Color(int r_, int g_, int b_, int a_)
        : r(lowByte(r_)), g(lowByte(g_)), b(lowByte(b_)), a(lowByte(a_)) {}
    Color(int r_, int g_, int b_) : Color(r_, g_, b_, 255) {}
    explicit Color(int v) : Color(v, v, v, 255) {}
    // Each channel through engine::math::unitToByte (truncation, low eight bits).
    explicit Color(const Color<float>& c);

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }

private:
    static unsigned char lowByte(int v) {
        return static_cast<unsigned char>(static_cast<unsigned>(v) & 0xffu);
    }
};

template <>
struct Color<float> {
    float r;
    float g;
    float b;
    float a;

    Color() : r(0), g(0), b(0), a(0) {}
    // As given, not clamped.
    Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1) {}
    explicit Color(float v) : r(v), g(v), b(v), a(1) {}
    // Each byte times engine::math::kByteToUnit (255 gives 1 within rounding).
    explicit Color(const Color<unsigned char>& c)
        : r(c.r * engine::math::kByteToUnit), g(c.g * engine::math::kByteToUnit),
          b(c.b * engine::math::kByteToUnit), a(c.a * engine::math::kByteToUnit) {}
    // Each channel clamped to [0, 1].
    explicit Color(const ColorOffset<float>& o)
        : r(engine::math::clampUnit(o.r)), g(engine::math::clampUnit(o.g)),
          b(engine::math::clampUnit(o.b)), a(engine::math::clampUnit(o.a)) {}

    // Per channel, alpha included, then clamped to [0, 1].
    Color operator+(const ColorOffset<float>& o) const {
        return clamped(r + o.r, g + o.g, b + o.b, a + o.a);
    }
    Color operator-(const ColorOffset<float>& o) const {
        return clamped(r - o.r, g - o.g, b - o.b, a - o.a);
    }
    Color operator*(const ColorOffset<float>& o) const {
        return clamped(r * o.r, g * o.g, b * o.b, a * o.a);
    }
    Color operator/(const ColorOffset<float>& o) const {
        return clamped(r / o.r, g / o.g, b / o.b, a / o.a);
    }

    // Numeric comparison of all four channels (0 equals -0).
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }

private:
    static Color clamped(float r_, float g_, float b_, float a_) {
        using engine::math::clampUnit;
        return Color(clampUnit(r_), clampUnit(g_), clampUnit(b_), clampUnit(a_));
    }
};

inline Color<unsigned char>::Color(const Color<float>& c)
    : r(engine::math::unitToByte(c.r)), g(engine::math::unitToByte(c.g)),
      b(engine::math::unitToByte(c.b)), a(engine::math::unitToByte(c.a)) {}
