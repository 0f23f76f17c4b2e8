#pragma once
// Vector3<T>: a 3-D point, scale or rotation (radians). The engine stores
// Vector3<float>; Vector3<int> and Vector3<double> serve project/reflect.
// Arithmetic rules (IEEE for floats, wrapping and zero-safe division for
// integers) are those of Vector2.

#include "engine/math/ElementMath.h"
#include "engine/math/Vector2.h"

#include <type_traits>

template <typename T>
struct Vector3 {
    T x;
    T y;
    T z;

    Vector3() : x(0), y(0), z(0) {}
    explicit Vector3(T s) : x(s), y(s), z(s) {}
    Vector3(T x_, T y_) : x(x_), y(y_), z(0) {}
    Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    // (v.x, v.y, 0).
    explicit Vector3(const Vector2<T>& v) : x(v.x), y(v.y), z(0) {}

    T length() const { return engine::math::lengthFromSquare(lengthSqrd()); }
    T lengthSqrd() const {
        using namespace engine::math;
        return add(add(mul(x, x), mul(y, y)), mul(z, z));
    }

    // Multiplies each component by the reciprocal of the length; a zero float
    // vector becomes NaN.
    void normalize() {
        using namespace engine::math;
        const T r = reciprocal(length());
        x = mul(x, r);
        y = mul(y, r);
        z = mul(z, r);
    }
    Vector3 normalized() const {
        Vector3 v(*this);
        v.normalize();
        return v;
    }
    // Multiplies each component by the reciprocal of the length, then by n.
    void toLength(T n) {
        using namespace engine::math;
        const T r = reciprocal(length());
        x = mul(mul(x, r), n);
        y = mul(mul(y, r), n);
        z = mul(mul(z, r), n);
    }

    static T dot(const Vector3& a, const Vector3& b) {
        using namespace engine::math;
        return add(add(mul(a.x, b.x), mul(a.y, b.y)), mul(a.z, b.z));
    }

    // a x b.
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        using namespace engine::math;
        return Vector3(sub(mul(a.y, b.z), mul(a.z, b.y)), sub(mul(a.z, b.x), mul(a.x, b.z)),
                       sub(mul(a.x, b.y), mul(a.y, b.x)));
    }

    // Right-handed rotation of v about `axis` by `radians` (meant for
    // Vector3<float>). n = axis normalised, w1 = (n x v) normalised,
    // w2 = (w1 x n) normalised; result = n (n.v) + (w1 sin + w2 cos) (v.w2).
    // When v is parallel to the axis (n x v has length 0, which includes a
    // zero v) v is returned unchanged. A zero axis gives NaN.
    static Vector3 rotate(const Vector3& v, const Vector3& axis, T radians) {
        using namespace engine::math;
        using F = FloatOfT<T>;
        const Vector3 n = axis.normalized();
        const T d = dot(n, v);
        const Vector3 nv = cross(n, v);
        if (nv.lengthSqrd() == 0) return v;
        const Vector3 w1 = nv.normalized();
        const Vector3 w2 = cross(w1, n).normalized();
        const T s = dot(v, w2);
        const T sine = fromFloat<T>(sinOf(static_cast<F>(radians)));
        const T cosine = fromFloat<T>(cosOf(static_cast<F>(radians)));
        return n * d + (w1 * sine + w2 * cosine) * s;
    }

    Vector3 operator-() const {
        using namespace engine::math;
        return Vector3(negate(x), negate(y), negate(z));
    }

    Vector3 operator+(const Vector3& o) const {
        using namespace engine::math;
        return Vector3(add(x, o.x), add(y, o.y), add(z, o.z));
    }
    Vector3 operator-(const Vector3& o) const {
        using namespace engine::math;
        return Vector3(sub(x, o.x), sub(y, o.y), sub(z, o.z));
    }
    Vector3 operator*(const Vector3& o) const {
        using namespace engine::math;
        return Vector3(mul(x, o.x), mul(y, o.y), mul(z, o.z));
    }
    Vector3 operator/(const Vector3& o) const {
        using namespace engine::math;
        return Vector3(divide(x, o.x), divide(y, o.y), divide(z, o.z));
    }

    // With a Vector2, which counts as (x, y, 0): + and - keep z, * gives
    // z * 0, and / divides z by 0 (float: an infinity, or NaN when z is 0;
    // int: 0).
    Vector3 operator+(const Vector2<T>& o) const { return *this + Vector3(o); }
    Vector3 operator-(const Vector2<T>& o) const { return *this - Vector3(o); }
    Vector3 operator*(const Vector2<T>& o) const { return *this * Vector3(o); }
    Vector3 operator/(const Vector2<T>& o) const { return *this / Vector3(o); }

    Vector3 operator*(T s) const {
        using namespace engine::math;
        return Vector3(mul(x, s), mul(y, s), mul(z, s));
    }
    // Each component divided by s.
    Vector3 operator/(T s) const {
        using namespace engine::math;
        return Vector3(divide(x, s), divide(y, s), divide(z, s));
    }

    // Numeric comparison: 0 equals -0, NaN equals nothing.
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
};
