#pragma once
// Vector2<T>: a 2-D point, size or direction. Used as Vector2<int>,
// Vector2<float> and (inside project/reflect) Vector2<double>.
//
// Float vectors follow IEEE arithmetic: normalising a zero vector gives NaN
// components, division by zero gives infinities or NaN; nothing is reported.
// Integer vectors never trap or overflow into UB (see ElementMath.h): +, -, *
// and lengthSqrd wrap, a zero divisor gives a 0 component, and the integer
// reciprocal of a length is 1 for length 1 and 0 otherwise (also for length 0),
// so normalize, normalized and toLength give the vector itself for unit
// length and (0, 0) for anything else. Integer rotated, getEuler and angle
// compute in float and truncate the result (NaN or outside int gives 0).

#include "engine/math/ElementMath.h"

#include <algorithm>
#include <type_traits>

template <typename T>
struct Vector3;

template <typename T>
struct Vector2 {
    using F = engine::math::FloatOfT<T>;

    T x;
    T y;

    Vector2() : x(0), y(0) {}
    explicit Vector2(T s) : x(s), y(s) {}
    Vector2(T x_, T y_) : x(x_), y(y_) {}
    // Integer to floating conversion (Vector2<float> from Vector2<int>).
    template <typename U,
              typename = std::enable_if_t<std::is_floating_point_v<T> && std::is_integral_v<U>>>
    explicit Vector2(const Vector2<U>& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}
    // Drops z.
    explicit Vector2(const Vector3<T>& v) : x(v.x), y(v.y) {}

    // Square root of lengthSqrd (sqrtf for float and int; int truncates).
    T length() const { return engine::math::lengthFromSquare(lengthSqrd()); }
    T lengthSqrd() const {
        using namespace engine::math;
        return add(mul(x, x), mul(y, y));
    }

    // Multiplies each component by the reciprocal of the length.
    void normalize() {
        using namespace engine::math;
        const T r = reciprocal(length());
        x = mul(x, r);
        y = mul(y, r);
    }
    Vector2 normalized() const {
        Vector2 v(*this);
        v.normalize();
        return v;
    }
    // Multiplies each component by the reciprocal of the length, then by n.
    void toLength(T n) {
        using namespace engine::math;
        const T r = reciprocal(length());
        x = mul(mul(x, r), n);
        y = mul(mul(y, r), n);
    }

    static T dot(const Vector2& a, const Vector2& b) {
        using namespace engine::math;
        return add(mul(a.x, b.x), mul(a.y, b.y));
    }

    // Counter-clockwise rotation about the origin by `radians`:
    // (x cos - y sin, y cos + x sin). Integer vectors compute in float and
    // truncate each component (NaN or out of int range gives 0).
    Vector2 rotated(T radians) const {
        using namespace engine::math;
        const F s = sinOf(static_cast<F>(radians));
        const F c = cosOf(static_cast<F>(radians));
        const F fx = static_cast<F>(x);
        const F fy = static_cast<F>(y);
        return Vector2(fromFloat<T>(fx * c - fy * s), fromFloat<T>(fy * c + fx * s));
    }

    // Signed angle against the x axis in (-pi, pi]: acos(x / length), negated
    // when y < 0 (not for y = -0). A zero float vector gives NaN. An integer
    // vector that is not of unit length sees x = 0: pi/2 (1), or -1 for y < 0.
    T getEuler() const {
        using namespace engine::math;
        const T r = reciprocal(length());
        const F a = acosOf(static_cast<F>(mul(x, r)));
        return fromFloat<T>(a * (y < 0 ? F(-1) : F(1)));
    }

    // Unsigned angle between a and b in [0, pi]: acos of the dot product of
    // the normalised vectors, with the cosine clamped to [-1, 1] first so that
    // rounding never turns parallel vectors into NaN. acos is steep next to 1,
    // so parallel vectors whose dot product rounds just below 1 still give a
    // few 1e-4 radians rather than exactly 0. A zero float vector gives NaN
    // (the clamp keeps NaN).
    static T angle(const Vector2& a, const Vector2& b) {
        using namespace engine::math;
        F c = static_cast<F>(dot(a.normalized(), b.normalized()));
        c = std::max(std::min(c, F(1)), F(-1));
        return fromFloat<T>(acosOf(c));
    }

    Vector2 operator-() const { return Vector2(engine::math::negate(x), engine::math::negate(y)); }

    Vector2 operator+(const Vector2& o) const {
        return Vector2(engine::math::add(x, o.x), engine::math::add(y, o.y));
    }
    Vector2 operator-(const Vector2& o) const {
        return Vector2(engine::math::sub(x, o.x), engine::math::sub(y, o.y));
    }
    Vector2 operator*(const Vector2& o) const {
        return Vector2(engine::math::mul(x, o.x), engine::math::mul(y, o.y));
    }
    Vector2 operator/(const Vector2& o) const {
        return Vector2(engine::math::divide(x, o.x), engine::math::divide(y, o.y));
    }

    // With a Vector3: component-wise on x and y; the z of `o` is ignored.
    Vector2 operator+(const Vector3<T>& o) const { return *this + Vector2(o); }
    Vector2 operator-(const Vector3<T>& o) const { return *this - Vector2(o); }
    Vector2 operator*(const Vector3<T>& o) const { return *this * Vector2(o); }
    Vector2 operator/(const Vector3<T>& o) const { return *this / Vector2(o); }

    Vector2 operator*(T s) const {
        return Vector2(engine::math::mul(x, s), engine::math::mul(y, s));
    }
    // Each component divided by s (not multiplied by 1 / s).
    Vector2 operator/(T s) const {
        return Vector2(engine::math::divide(x, s), engine::math::divide(y, s));
    }

    // Numeric comparison: 0 equals -0, NaN equals nothing.
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
};
